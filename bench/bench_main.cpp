// Benchmark runner: Google Benchmark cases plus figure reports (ratios side by side in one run).
#include "bench_report.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

namespace destruct::bench {

std::map<std::string, Report>& reports() {
    static std::map<std::string, Report> r;
    return r;
}

bool addReport(const std::string& name, Report run) {
    reports()[name] = std::move(run);
    return true;
}

} // namespace destruct::bench

int main(int argc, char** argv) {
    // `--report NAME` (repeatable) picks figure reports; without it all of them run.
    std::vector<std::string> picked;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc)
            picked.push_back(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [name, run] : destruct::bench::reports()) {
        if (!picked.empty() && std::find(picked.begin(), picked.end(), name) == picked.end()) continue;
        std::cout << "== " << name << "\n";
        run();
    }
    return 0;
}
