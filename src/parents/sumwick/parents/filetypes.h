#pragma once

class QAbstractFileIconProvider;

namespace sumwick::parents {

// The file dialog's icons with the type column in Chinese: Qt's own translation leaves
// "Folder" and "csv File" of that column in English.
QAbstractFileIconProvider *chineseFileTypes();

} // namespace sumwick::parents
