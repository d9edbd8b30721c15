// The command line and a dropped path, read into a start request.
#pragma once

#include "start_request.h"

#include <QStringList>

namespace pelora::viewer {

// "pelora [-a] [PATH]": -a asks for the folder dialog; PATH is taken as the
// shell passed it, made absolute against workingFolder. A folder opens with
// its first picture; a file opens its folder and shows it. Arguments the
// program itself consumed (--screenshot) are not in arguments.
StartRequest parseCommandLine(const QStringList& arguments, const QString& workingFolder);

} // namespace pelora::viewer
