// The start request: what the command line (or a drop) asks the main frame
// to open.
#pragma once

#include <QString>
#include <QStringList>

namespace pelora::viewer {

struct StartRequest {
    // 1: ask for a folder (the folder dialog when the settings want it);
    // 2: open folder and, when fileName is set, show that file.
    int mode = 2;
    QString folder;   // no trailing '/'
    QString fileName; // "/name.jpg": from the last '/' to the end, or empty
    friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

// "pelora [-a] [PATH]": -a asks for the folder dialog; PATH is taken as the
// shell passed it, made absolute against workingFolder. A folder opens with
// its first picture; a file opens its folder and shows it. Arguments the
// program itself consumed (--screenshot) are not in arguments.
StartRequest parseCommandLine(const QStringList& arguments, const QString& workingFolder);

// Splits an absolute path the way a drop or a command line is split: a
// folder opens as it stands; anything else at its last '/'.
StartRequest requestForPath(const QString& path);

} // namespace pelora::viewer
