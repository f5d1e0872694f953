// Figure reports: a benchmark that prints its own figures (means, percentiles, ratios) in one run.
#pragma once

#include <functional>
#include <string>

namespace destruct::bench {

using Report = std::function<void()>;
/// Registers a report by name; returns true so it can initialise a static.
bool addReport(const std::string& name, Report run);

} // namespace destruct::bench
