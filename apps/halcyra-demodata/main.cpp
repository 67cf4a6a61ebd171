// Builds a demo claims database: halcyra-demodata --database PATH --seed N --claims N
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "demodata/DemoData.h"
#include "platform/AutomationError.h"

int main(int argc, char** argv) {
  // The whole program, option set-up included, reports a failure instead of aborting.
  try {
    CLI::App app{"Creates a claims database filled with deterministic demo data"};
    std::string path;
    halcyra::demodata::DemoDataOptions options;
    bool replace = false;
    app.add_option("--database", path, "Database file to create")->required();
    app.add_option("--seed", options.seed, "Seed of the generator")->capture_default_str();
    app.add_option("--claims", options.claims, "Number of claims")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--claims-per-batch", options.claims_per_batch, "Claims in each batch")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_flag("--invalid-shapes", options.invalid_shapes,
                 "Add claims a payer rejects on purpose (lines without procedure code)");
    app.add_flag("--rejections", options.rejections,
                 "Include claims the clearinghouse rejects: wrong totals and a claim number "
                 "used twice");
    std::string version = "4010";
    app.add_option("--x12-version", version, "The 837 guide the data is billed in")
        ->capture_default_str()
        ->check(CLI::IsMember(halcyra::demodata::X12VersionValues()));
    app.add_flag("--replace", replace, "Replace the file when it exists");
    CLI11_PARSE(app, argc, argv);
    options.x12_version = halcyra::demodata::X12VersionOfValue(version);

    if (replace) {
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
    const auto summary = halcyra::demodata::GenerateDemoDatabase(path, options);
    std::cout << "Created " << path << ": " << summary.claims << " claims, " << summary.lines
              << " lines, " << summary.batch_ids.size() << " batches in status S\n"
              << "DefaultIdentifier=" << summary.practice_identifier << "\n"
              << "DefaultIdentifierType=" << summary.practice_identifier_type << "\n"
              << "DefaultApplicationID=" << summary.application_id << "\n"
              << "CHIdentifier=" << summary.clearinghouse_identifier << "\n";
    return 0;
  } catch (const halcyra::platform::AutomationError& error) {
    std::cerr << "halcyra-demodata: " << error.description() << "\n";
  } catch (const std::exception& error) {
    std::cerr << "halcyra-demodata: " << error.what() << "\n";
  }
  return 1;
}
