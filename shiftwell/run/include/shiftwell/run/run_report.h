// The report of a run for tools: one JSON document with every installation
// (its folders, the outcome of each phase, the records moved, the files kept
// back and why, its old database), the shared data, the change report, every
// problem and the exit status. Fleet tools read this and the exit status,
// never the human text. Its fields are described in run_report.schema.json
// beside this library and in the README.
#pragma once

#include <string>
#include <string_view>

#include "shiftwell/run/frm_main.h"
#include "shiftwell/run/run_record.h"

namespace shiftwell {

// The name a window's run writes its report under, beside the upgrade log.
inline constexpr char kRunReportName[] = "QuorvantaUpgrade.Report.json";

// How a run ended, as the report's "end" field names it.
std::string RunEndName(RunEnd end);

// The document, indented, ending with a line feed. `end` is a RunEndName or
// "NotStarted" for a run that never began.
std::string RunReportJson(const RunContext& run, std::string_view end, RunStatus status);

}  // namespace shiftwell
