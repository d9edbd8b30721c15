/*
 * Shows the viewer's errors as modal boxes. The box methods all end in ErrorBox, which formats
 * code and text and hands them to one presenter shared by the whole process. That presenter is a
 * QMessageBox until setPresenter replaces it. The methods differ in where the text comes from: the
 * caller, the resource library or an exception.
 */
#include "etcetera.h"

#include "message_ids.h"
#include "resource_library.h"
#include "wait_cursor.h"

#include <QMessageBox>
#include <QWidget>

namespace pelora::viewer {

namespace {

void showMessageBox(QWidget* owner, const QString& text, int style)
{
    QMessageBox::Icon icon = QMessageBox::Critical;
    if (style == BoxExclamation)
        icon = QMessageBox::Warning;
    else if (style == BoxInformation)
        icon = QMessageBox::Information;
    QMessageBox box(icon, QStringLiteral("Pelora"), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText); // paths and file names, never markup
    box.exec();
}

BoxPresenter& presenter()
{
    // Built at the first call and returned by reference, so that setPresenter can replace it in
    // place. An empty function put here would throw at the next box.
    static BoxPresenter current = showMessageBox;
    return current;
}

// A message holds what a 2,048-byte buffer holds: longer texts are cut to
// 2,047 UTF-8 bytes, at a character boundary.
QString cutToBuffer(const QString& text)
{
    constexpr qsizetype limit = 2047;
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= limit)
        return text;
    // With a three-byte character at bytes 2046 to 2048, byte 2047 is a continuation byte, so end
    // steps back to 2046 and the character is dropped whole.
    qsizetype end = limit;
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return QString::fromUtf8(bytes.left(end));
}

} // namespace

CEtcetera::CEtcetera(const std::string& folder, const CResourceLibrary& resources)
    : CTessel(folder), resources_(resources)
{
}

QString CEtcetera::formatBox(int code, const QString& text)
{
    // The text goes in last, so a "%1" inside it stays as it is.
    return cutToBuffer(QStringLiteral("Error Code : %1\n%2").arg(code).arg(text));
}

void CEtcetera::ErrorBox(QWidget* owner, int code, const QString& text, int style) const
{
    {
        const NormalCursor normal;
        presenter()(owner, formatBox(code, text), style);
    }
    if (owner != nullptr)
        owner->raise();
}

void CEtcetera::ErrorBoxById(QWidget* owner, int id, int style) const
{
    ErrorBox(owner, id, resources_.string(id), style);
}

void CEtcetera::StartupErrorBox(QWidget* owner, int id) const
{
    bool found = false;
    // Start-up can fail before any string can be read, so the fallback texts are built in. The
    // code shown is still id.
    QString text = resources_.isLoaded() ? resources_.string(id, &found) : QString();
    if (!found || text.isEmpty()) {
        text = id == message::ResourcesMismatch
                   ? QStringLiteral("This system can't read characters from the resource !!")
                   : QStringLiteral("This system can't start !!");
    }
    ErrorBox(owner, id, text, BoxStop);
}

void CEtcetera::ExceptionErrorBox(QWidget* owner, int code, const std::exception& exception) const
{
    QByteArray message(exception.what());
    message.truncate(1024);
    ErrorBox(owner, code, QString::fromUtf8(message), BoxStop);
}

void CEtcetera::setPresenter(BoxPresenter box)
{
    presenter() = std::move(box);
}

void CEtcetera::resetPresenter()
{
    presenter() = showMessageBox;
}

} // namespace pelora::viewer
