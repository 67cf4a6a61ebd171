#pragma once

#include <CLI/CLI.hpp>

// Each command of the front end adds itself to the application here.
namespace halcyralink {

// The build's version (the project version in CMake), as every command reports it.
inline constexpr const char* kProgramVersion = HALCYRALINK_VERSION;

void AddSampleDocumentCommand(CLI::App& app);
void AddShowBatchCommand(CLI::App& app);
void AddServersCommands(CLI::App& app);
void AddDatabaseCommands(CLI::App& app);
void AddGenerateCommand(CLI::App& app);
void AddConfigureCommand(CLI::App& app);
void AddConfigCommand(CLI::App& app);
void AddReportCommands(CLI::App& app);
void AddSendFilesCommand(CLI::App& app);
void AddReceiveFilesCommand(CLI::App& app);
void AddSyncCommand(CLI::App& app);
void AddValidateCommand(CLI::App& app);
void AddSendReceiveCommands(CLI::App& app);
void AddTransferCommands(CLI::App& app);
void AddStatusCommand(CLI::App& app);
void AddFoldersCommand(CLI::App& app);
void AddExchangeCommand(CLI::App& app);

}  // namespace halcyralink
