#include "dialog_template.h"

#include "resource_library.h"

#include <QWidget>

namespace pelora::viewer {

bool instantiateTemplate(const CResourceLibrary& resources, int id, QWidget* host)
{
    // A template whose root is a dialog would become a window of its own if
    // it were parented; its controls are taken over instead.
    std::unique_ptr<QWidget> form = resources.loadForm(id, nullptr);
    if (form == nullptr)
        return false;
    const QList<QWidget*> controls = form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : controls) {
        const QRect geometry = child->geometry();
        child->setParent(host);
        child->setGeometry(geometry);
        child->show();
    }
    host->setFixedSize(form->size());
    if (!form->windowTitle().isEmpty())
        host->setWindowTitle(form->windowTitle());
    return true;
}

} // namespace pelora::viewer
