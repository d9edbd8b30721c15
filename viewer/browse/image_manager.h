// CImageManager: the pictures of one folder as a list in the order the
// directory search reports them (never sorted), and a position moved
// through it.
#pragma once

#include "image_node.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace pelora::viewer {

class CEtcetera;
class CLumora;

// Navigation modes; the slide-show timers use 1, -1 and 300 as their ids.
enum NavigateMode : int {
    NavigateFirst = 0,
    NavigateForward = 1,
    NavigateBackward = -1,
    NavigateLast = 100,
    NavigateToIndex = 200,
    NavigateRandom = 300,
};

// Name order as the desktop's file managers list a folder: letters compared
// without regard to case, runs of digits by their value ("img9" before
// "img10"); names equal so far are told apart by their case and leading
// zeros, so that the order is total. True when a comes before b.
bool naturalNameLess(const QString& a, const QString& b);

class CImageManager {
public:
    // Seeds the utility library's generator from the tick count.
    CImageManager(const CEtcetera& tessel, const CLumora& lumora);
    virtual ~CImageManager();
    CImageManager(const CImageManager&) = delete;
    CImageManager& operator=(const CImageManager&) = delete;

    int32_t CurrentIndex = 0;
    int32_t Count = 0;
    QString FolderName;
    ImageNode* Head = nullptr;

    int Clear(QWidget* owner);
    // Lists the folder's pictures; window is disabled meanwhile.
    void Scan(QWidget* window, const QString& folder);
    ImageNode* Navigate(int mode, int32_t count);

    ImageNode* current() const { return current_; }
    ImageNode* last() const;
    // The upper-case extension text the last scan accepted files by.
    const QByteArray& acceptedExtensions() const { return accepted_; }
    // Whether a scan of its folder would list the file at path: a picture
    // type the decoders read, and not hidden.
    bool Lists(const QString& path) const;
    int32_t walkDirection() const { return direction_; }
    void setWalkDirection(int32_t direction) { direction_ = direction; }
    // Makes node the current one (the picture window reports which it shows).
    void setCurrent(ImageNode* node) { current_ = node; }

private:
    // Relinks the list in name order and numbers it again.
    void sortByName();
    static int64_t searchCallback(int32_t index, const char* path, uint32_t attributes, uint64_t user);
    int64_t onEntry(int32_t index, const char* path);
    ImageNode* randomWalk(uint32_t mask);

    const CEtcetera& tessel_;
    const CLumora& lumora_;
    ImageNode* current_ = nullptr;
    ImageNode* lastMade_ = nullptr;
    int32_t nextIndex_ = 0;
    int32_t direction_ = 1; // 1 toward Next, 0 toward Prev
    QByteArray accepted_;
};

} // namespace pelora::viewer
