#pragma once
// Notices to the editor that started a test play: its start, a failed start and
// the end. On Linux there is no editor window to find; the notices are lines on a
// file descriptor the editor hands over, and lines in the report log.
namespace m4::app {

void SetEditorNoticeFd(int fd);
// The start notice: "start 1".
void NotifyEditorStart();
// The end notice with its value: "end 0" after a failed start, "end 1" on close.
void NotifyEditor(int value);

}  // namespace m4::app
