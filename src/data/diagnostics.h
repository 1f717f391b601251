#pragma once
// How the data library speaks to the user: report-log lines, error boxes and
// yes/no questions. The player routes these to its report log and message boxes;
// tools keep the default, which writes to standard error and answers No.
#include <string>

namespace m4::data {

class cDiagnostics {
 public:
  virtual ~cDiagnostics() = default;
  // One line for the report log (UTF-8).
  virtual void Report(const std::string& utf8Line);
  // An error box captioned "エラー" (UTF-8 text).
  virtual void ErrorBox(const std::string& utf8Text);
  // A Yes/No question; true for Yes.
  virtual bool AskYesNo(const std::string& utf8Text, const std::string& utf8Caption);
};

cDiagnostics& Diagnostics();
// Installs the sink (null restores the default). The caller keeps it alive.
void SetDiagnostics(cDiagnostics* sink);

}  // namespace m4::data
