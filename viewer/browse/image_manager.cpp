/*
 * Keeps the pictures of one folder as a doubly linked list in natural name order and moves a
 * current position through it. Scan empties the old list, lets the utility library's directory
 * search call back for its entries, appends the accepted ones as they arrive, then sorts and
 * renumbers them. Navigate starts from the current node and stays within the list. The manager
 * owns the nodes, so a node pointer handed out earlier is dead after the next Scan or Clear.
 */
#include "image_manager.h"

#include "etcetera.h"
#include "lumora_binder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <new>
#include <vector>

namespace pelora::viewer {

namespace {

// The search's callback reaches the manager through the user value.
struct ScanContext {
    CImageManager* manager;
};

// Milliseconds cut to 32 bits, so the value wraps after about 49 days; that does no harm to a
// seed.
uint32_t tickCount()
{
    return static_cast<uint32_t>(QDeadlineTimer::current().deadline());
}

QByteArray importFilter(const CLumora& lumora)
{
    return QByteArray::fromStdString(lumora.importFilter()).toUpper();
}

// A four-character substring test against the filter text: ".JPG" and
// "JPEG" both occur in it, so both spellings are accepted.
bool acceptedName(const QByteArray& accepted, const QString& path)
{
    // "a.png" gives ".PNG" and "a.jpeg" gives "JPEG". An empty tail is refused by hand, since
    // every text contains the empty string.
    const QByteArray tail = path.right(4).toUpper().toUtf8();
    return !tail.isEmpty() && accepted.contains(tail);
}

} // namespace

// Walks both names in step, a digit run or a single character at a time, and the first real
// difference decides. For "img9" and "img10" the runs have lengths 1 and 2, so "img9" comes first
// without converting a number that could overflow.
bool naturalNameLess(const QString& a, const QString& b)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0, j = 0;
    int zerosTie = 0; // fewer leading zeros first, once all else is equal
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Skips leading zeros but leaves the last digit, so "000" is compared as "0" and a run
            // never becomes empty.
            qsizetype si = i, sj = j;
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            // Without leading zeros the longer run is the larger number;
            // runs of one length compare digit by digit.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int digits = QStringView(a).sliced(si, ei - si).compare(QStringView(b).sliced(sj, ej - sj));
            if (digits != 0)
                return digits < 0;
            // Only the first run that differs in zeros counts: "a1" goes before "a01".
            if (zerosTie == 0 && si - i != sj - j)
                zerosTie = si - i < sj - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // Leftover text outranks the zeros: "a01" precedes "a1b", though "a01" follows "a1".
    if (i < a.size() || j < b.size())
        return i >= a.size(); // the shorter name, a prefix of the other, first
    if (zerosTie != 0)
        return zerosTie < 0;
    return a < b; // only the case differs: capitals first, as in byte order
}

CImageManager::CImageManager(const CEtcetera& tessel, const CLumora& lumora)
    : tessel_(tessel), lumora_(lumora)
{
    // The library's entries are function pointers that may be null, so each is tested before use.
    if (tessel_.tes().tesSetSeed != nullptr)
        tessel_.tes().tesSetSeed(tickCount());
}

CImageManager::~CImageManager()
{
    Clear(nullptr);
}

// Returns 0 once the list is empty. CurrentIndex, the walk direction and the accepted filter text
// keep their values.
int CImageManager::Clear(QWidget* owner)
{
    try {
        ImageNode* node = Head;
        while (node != nullptr) {
            ImageNode* next = node->Next;
            delete node;
            node = next;
        }
    } catch (const std::exception& exception) {
        tessel_.ExceptionErrorBox(owner, -1000, exception);
        return -1;
    }
    Count = 0;
    FolderName.clear();
    Head = nullptr;
    current_ = nullptr;
    lastMade_ = nullptr;
    return 0;
}

ImageNode* CImageManager::last() const
{
    return lastMade_;
}

// folder is read after Clear has emptied FolderName, so a caller that rescans must pass a copy,
// not the member itself.
void CImageManager::Scan(QWidget* window, const QString& folder)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (window != nullptr)
        window->setEnabled(false);
    if (Clear(window) == 0) {
        FolderName = folder;
        // An empty folder names nothing: searching it would list the root.
        if (!folder.isEmpty() && tessel_.tes().tesSearchDirectory != nullptr) {
            const QByteArray path = folder.toUtf8();
            // Lives on this stack frame, so the search has to make its last callback before it
            // returns; the sort below relies on that too.
            ScanContext context{this};
            const TesSearchCallback callback{&CImageManager::searchCallback,
                                             reinterpret_cast<uint64_t>(&context)};
            tessel_.tes().tesSearchDirectory(TES_SEARCH_ACCEPT_ARCHIVE | TES_SEARCH_ACCEPT_READONLY,
                                             path.constData(), "*.*", nullptr, &callback);
            // The directory search reports names in the order the file
            // system keeps them, which on Linux is no order a user knows.
            sortByName();
        }
    }
    if (window != nullptr)
        window->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Sorts pointers and relinks the same nodes, so their addresses stay valid and Count is unchanged.
void CImageManager::sortByName()
{
    std::vector<ImageNode*> nodes;
    nodes.reserve(static_cast<size_t>(std::max(Count, 0)));
    for (ImageNode* node = Head; node != nullptr; node = node->Next)
        nodes.push_back(node);
    std::stable_sort(nodes.begin(), nodes.end(), [](const ImageNode* a, const ImageNode* b) {
        return naturalNameLess(a->Name, b->Name);
    });
    ImageNode* previous = nullptr;
    int32_t index = 0;
    for (ImageNode* node : nodes) {
        node->Index = index++;
        node->Prev = previous;
        node->Next = nullptr;
        if (previous != nullptr)
            previous->Next = node;
        previous = node;
    }
    // With no accepted file both ends become null.
    Head = nodes.empty() ? nullptr : nodes.front();
    lastMade_ = previous;
}

int64_t CImageManager::searchCallback(int32_t index, const char* path, uint32_t, uint64_t user)
{
    auto* context = reinterpret_cast<ScanContext*>(user);
    return context->manager->onEntry(index, path);
}

// Appends one accepted file. The start notice resets the numbering and reads the filter once for
// the whole search; 0 is returned only when a node cannot be allocated.
int64_t CImageManager::onEntry(int32_t index, const char* path)
{
    if (index == TES_SEARCH_START) {
        lastMade_ = nullptr;
        nextIndex_ = 0;
        accepted_ = importFilter(lumora_);
        return 1;
    }
    if (index == TES_SEARCH_END || path == nullptr)
        return 1;
    const QString fullPath = QString::fromUtf8(path).trimmed();
    if (!acceptedName(accepted_, fullPath))
        return 1;
    auto* node = new (std::nothrow) ImageNode;
    if (node == nullptr)
        return 0;
    node->Index = nextIndex_;
    // Keeps the slash: "/home/a.jpg" is stored as "/a.jpg".
    node->Name = fullPath.mid(fullPath.lastIndexOf(u'/'));
    node->Prev = lastMade_;
    // Count is 0 exactly while the list is empty, so lastMade_ is set in the other branch.
    if (Count == 0)
        Head = node;
    else
        lastMade_->Next = node;
    nextIndex_ = node->Index + 1;
    Count = nextIndex_;
    lastMade_ = node;
    return 1;
}

bool CImageManager::Lists(const QString& path) const
{
    // The scan asks the utility library for entries without the hidden
    // attribute, which a name starting with a dot has.
    const QFileInfo file(path.trimmed());
    // Reads the filter afresh instead of using accepted_, so the answer does not depend on an
    // earlier scan.
    return file.isFile() && !file.fileName().startsWith(u'.') &&
           acceptedName(importFilter(lumora_), file.filePath());
}

// Steps past an end stop at that end, and an unknown mode leaves the position alone. An empty list
// gives null and leaves CurrentIndex as it was.
ImageNode* CImageManager::Navigate(int mode, int32_t count)
{
    if (Head == nullptr) {
        current_ = nullptr;
        return nullptr;
    }
    if (current_ == nullptr)
        current_ = Head;
    ImageNode* node = current_;
    switch (mode) {
    case NavigateFirst:
        node = Head;
        break;
    case NavigateForward:
        for (int32_t i = 0; i < count && node->Next != nullptr; ++i)
            node = node->Next;
        break;
    case NavigateBackward:
        for (int32_t i = 0; i < count && node->Prev != nullptr; ++i)
            node = node->Prev;
        break;
    case NavigateLast:
        while (node->Next != nullptr)
            node = node->Next;
        break;
    case NavigateToIndex:
        // Here count is the wanted index, reached by the difference: from 2 to 7 is five steps.
        // This needs the consecutive numbers sortByName gives.
        if (count > node->Index) {
            for (int32_t steps = count - node->Index; steps > 0 && node->Next != nullptr; --steps)
                node = node->Next;
        } else {
            for (int32_t steps = node->Index - count; steps > 0 && node->Prev != nullptr; --steps)
                node = node->Prev;
        }
        break;
    case NavigateRandom:
        // For this mode count is a bit mask, not a distance.
        node = randomWalk(static_cast<uint32_t>(count));
        break;
    default:
        break;
    }
    current_ = node;
    // setCurrent moves current_ without touching this index.
    CurrentIndex = node->Index;
    return node;
}

// Needs a current node, which Navigate provides. The number and order of draws must stay in step
// with randomWalkTarget, which predicts this walk.
ImageNode* CImageManager::randomWalk(uint32_t mask)
{
    ImageNode* node = current_;
    const auto draw = tessel_.tes().tesRand0i;
    if (draw == nullptr)
        return node;
    uint32_t r = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        r = draw();
        // Turns only when both bits are clear, and before the mask test, so a draw that yields no
        // steps can still turn the walk.
        if ((r & 0x1000u) == 0 && (r & 0x2000u) == 0)
            direction_ = direction_ != 0 ? 0 : 1;
        if ((r & mask) != 0)
            break;
    }
    // With mask 7 a draw of 0x2013 gives 3 steps. A mask of 0 uses up all 16 draws and gives none.
    const uint32_t steps = r & mask;
    for (uint32_t i = 0; i < steps; ++i) {
        // From index 3 of five nodes, three steps toward Next visit 4, 3 and 2. Starting at an end
        // and facing outward, the first step is spent on turning round.
        ImageNode* next = direction_ != 0 ? node->Next : node->Prev;
        if (next != nullptr)
            node = next;
        if (node->Next == nullptr)
            direction_ = 0;
        else if (node->Prev == nullptr)
            direction_ = 1;
    }
    return node;
}

} // namespace pelora::viewer
