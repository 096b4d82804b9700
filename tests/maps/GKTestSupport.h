#pragma once
// Support of the GIS kit tests: a temporary folder per test and the GDAL
// command-line tools as outside readers of what the kit writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/StavixTypes.h"
#include "platform/ChildProcess.h"

namespace stavix::gk::test {

class GkTempDir {
 public:
  GkTempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("gk-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~GkTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }
  String File(const std::string& name) const { return FromUtf8((path_ / name).string()); }

 private:
  std::filesystem::path path_;
};

// Runs a GDAL tool from /usr/bin; fails the test when it does not succeed.
inline std::string RunGdalTool(const std::string& tool, const std::vector<std::string>& args,
                               const std::string& input = {}) {
  platform::TChildProcessRequest r;
  r.Program = "/usr/bin/" + tool;
  r.Arguments = args;
  r.Input = input;
  auto res = platform::RunChildProcess(r);
  EXPECT_TRUE(res.Succeeded()) << tool << ": " << res.ErrorOutput;
  return res.Output;
}

// The features of a vector file as CSV rows read by ogr2ogr (geometry as
// WKT in the first column), header row first.
inline std::vector<std::vector<std::string>> ReadFeaturesWithOgr(const std::string& file) {
  std::string csv = RunGdalTool("ogr2ogr", {"-f", "CSV", "/vsistdout/", file, "-lco", "GEOMETRY=AS_WKT"});
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) cells.push_back(cell), cell.clear();
      else cell += c;
    }
    cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace stavix::gk::test
