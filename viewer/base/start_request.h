// The start request: what the command line (or a drop) asks the main frame
// to open. It lives below the frame so that the frame can take one without
// knowing where it was parsed.
#pragma once

#include <QString>

namespace pelora::viewer {

struct StartRequest {
    enum Mode : int {
        // Ask for a folder (the folder dialog when the settings want it).
        AskForFolder = 1,
        // Open folder and, when fileName is set, show that file.
        OpenFolder = 2,
    };
    int mode = OpenFolder;
    QString folder;   // no trailing '/'
    QString fileName; // "/name.jpg": from the last '/' to the end, or empty
    friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

// Splits an absolute path the way a drop or a command line is split: a
// folder opens as it stands; anything else at its last '/'.
StartRequest requestForPath(const QString& path);

} // namespace pelora::viewer
