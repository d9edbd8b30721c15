// Copying, moving and deleting the current picture's file, with the result
// codes the platform's shell file operation reports.
#pragma once

#include <QString>

#include <functional>

namespace pelora::viewer {

enum class FileOperationKind { Copy, Move, Delete };

// Shell file-operation flags the viewer passes.
constexpr unsigned FileOperationFilesOnly = 0x80;
constexpr unsigned FileOperationAllowUndo = 0x40; // delete to the trash

// Result codes, as the shell reports them.
enum FileOperationResult : int {
    FileOperationDone = 0,
    FileOperationFailed = 1,
    FileOperationSameFile = 113,
    FileOperationStopped = 117,
    FileOperationAccessDenied = 120,
    FileOperationInvalidPath = 124,
    FileOperationDestinationIsFile = 126,
    FileOperationCancelled = 1223,
};

// The questions a file operation asks, by string number.
enum FileOperationQuestion : int {
    QuestionTrash = 3634,   // file name
    QuestionDelete = 3635,  // file name
    QuestionReplace = 3636, // file name, destination folder
};

// Asks the user a yes/no question; true goes ahead.
using ConfirmFunction = std::function<bool(int question, const QString& fileName, const QString& folder)>;

// Copies or moves source into the folder destination, or deletes source
// (to the freedesktop trash with FileOperationAllowUndo). A file of the
// same name in the destination is replaced only when confirm agrees; a
// delete asks first as well.
int runFileOperation(FileOperationKind kind, const QString& source, const QString& destination,
                     unsigned flags, const ConfirmFunction& confirm);

// The message number for a failed result; 0 for success and cancel.
int messageForFileOperation(int result);

} // namespace pelora::viewer
