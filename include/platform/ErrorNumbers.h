#pragma once

// Every error number the system raises, with its text, in one place. A number is an
// ErrorNumber wherever an int is expected (comparisons, switch labels, AutomationError),
// and RaisePlatformError gives it its text. Constants only: safe from any thread.
//
// The components' own numbers are the automation error base plus an offset; the
// connector reuses the same offsets in different operations, so a number alone does
// not say which text went with it. Look the text up by name, never by number.

#include <cstdint>
#include <string_view>

namespace halcyra::platform {

struct ErrorNumber {
  std::int32_t number;
  // The description raised with it; an empty text means the caller supplies it.
  std::string_view text;

  constexpr operator std::int32_t() const { return number; }  // NOLINT: used as a number
};

// The base of the components' own error numbers (vbObjectError).
inline constexpr std::int32_t kAutomationErrorBase = static_cast<std::int32_t>(0x80040000u);

constexpr std::int32_t ComponentError(std::int32_t offset) {
  return kAutomationErrorBase + offset;
}

// The runtime's own numbers and texts.
inline constexpr ErrorNumber kOverflow{6, "Overflow"};
inline constexpr ErrorNumber kSubscriptOutOfRange{9, "Subscript out of range"};
inline constexpr ErrorNumber kDivisionByZero{11, "Division by zero"};
inline constexpr ErrorNumber kTypeMismatch{13, "Type mismatch"};
inline constexpr ErrorNumber kBadFileName{52, "Bad file name or number"};
inline constexpr ErrorNumber kFileNotFound{53, "File not found"};
inline constexpr ErrorNumber kFileAlreadyExists{58, "File already exists"};
inline constexpr ErrorNumber kDiskFull{61, "Disk full"};
inline constexpr ErrorNumber kPermissionDenied{70, "Permission denied"};
inline constexpr ErrorNumber kPathFileAccess{75, "Path/File access error"};
inline constexpr ErrorNumber kPathNotFound{76, "Path not found"};
inline constexpr ErrorNumber kObjectNotSet{91, "Object variable or With block variable not set"};
inline constexpr ErrorNumber kInvalidUseOfNull{94, "Invalid use of Null"};
inline constexpr ErrorNumber kInvalidPropertyValue{380, "Invalid property value"};
inline constexpr ErrorNumber kCannotCreateObject{429, "ActiveX component can't create object"};
inline constexpr ErrorNumber kObjectDoesNotSupport{
    438, "Object doesn't support this property or method"};
inline constexpr ErrorNumber kNoCurrentRecord{
    3021,
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
    "requires a current record."};

// The database layer: the engine's failures carry E_FAIL and the engine's message.
inline constexpr ErrorNumber kDatabaseError{static_cast<std::int32_t>(0x80004005u), ""};
inline constexpr ErrorNumber kOperationNotAllowed{
    3219, "Operation is not allowed on a forward-only recordset"};
inline constexpr ErrorNumber kItemNotFound{3265, "Item cannot be found in the collection"};

// The message window server went away or stopped answering (RPC_S_SERVER_UNAVAILABLE).
inline constexpr ErrorNumber kServerUnavailable{static_cast<std::int32_t>(0x800706BAu),
                                                "The message window is not available"};
// A message window server that draws offscreen refused a client that wants a window on
// the screen.
inline constexpr ErrorNumber kNoVisibleWindow{
    0x0A01, "This message window server draws offscreen and cannot show a window"};
// A window was asked for in a process that has no display to show it on.
inline constexpr ErrorNumber kNoDisplay{
    0x0A02, "There is no display to show the window on (DISPLAY is not set)"};

// The settings file.
inline constexpr ErrorNumber kSettingNotFound{ComponentError(0x0A), "Setting not found"};
inline constexpr ErrorNumber kInvalidSettingName{ComponentError(0x0A), "Invalid setting name"};
inline constexpr ErrorNumber kSettingsNotLoaded{ComponentError(0x50),
                                                "Settings file could not be loaded"};

// Organisation codes (TanwickCodes.xml), 0x80040059. A file that cannot be loaded is
// raised with the XML parser's own status as its number (pugixml's xml_parse_status:
// 1 file not found, 2 read error, 5 to 15 the syntax errors, 16 no root element) and
// this text, CR LF and the parser's reason. The organisation that is missing is named
// in its text by the caller.
inline constexpr std::string_view kTanwickCodesLoadText = "Error Loading Tanwick Codes: ";
inline constexpr ErrorNumber kOrganizationNotFound{ComponentError(0x59), ""};
inline constexpr ErrorNumber kTanwickCodesNotWellFormed{ComponentError(0x59),
                                                        "Tanwick Codes is not well formed"};

// The connector engine: ChangePassword.
inline constexpr ErrorNumber kInvalidOldPassword{ComponentError(100), "Invalid old password"};
// "it's" as the dialogs have always shown it.
inline constexpr ErrorNumber kPasswordConfirmationDiffers{
    ComponentError(101), "The new password and it's confirmation do not match"};
// The text is the broker's failure text.
inline constexpr ErrorNumber kPasswordPostFailed{ComponentError(102), ""};
inline constexpr ErrorNumber kInvalidPasswordReply{ComponentError(103), "Invalid Server Response"};
// A password rule that the new password breaks is raised as the rule's code.
inline constexpr std::string_view kInvalidNewPasswordText = "Invalid new password";
inline constexpr ErrorNumber kPasswordTooShort{
    1, "The new password must contain at least 6 characters."};
inline constexpr ErrorNumber kPasswordSameAsOld{
    3, "The new password must be different than the old one."};
inline constexpr ErrorNumber kPasswordSameAsUser{
    4, "The new password must be different than the User ID."};
inline constexpr ErrorNumber kPasswordHasSpaces{5, "Passwords can not contain white spaces."};
inline constexpr ErrorNumber kPasswordInvalidCharacters{
    6, "The new password contains invalid characters."};
inline constexpr ErrorNumber kPasswordTooFewGroups{
    7,
    "The new password must contain characters \r\nfrom 3 of the following Groups: \r\nlower "
    "case, upper case, numbers and special characters."};

// The connector engine: GetIntDocuments; the rest of each text names the support site.
inline constexpr ErrorNumber kSettingsDownloadFailed{ComponentError(107),
                                                     "Error Downloading Interchange Settings"};
inline constexpr ErrorNumber kInvalidSettingsReply{ComponentError(108), "Invalid Server Response."};
inline constexpr ErrorNumber kSettingsReplyError{ComponentError(110),
                                                 "Error in Downloaded Settings"};

// The connector engine: CFileTransfer, sending files part by part and by FTP.
inline constexpr ErrorNumber kNotificationNotSendable{
    ComponentError(100), "Cannot Send Files of Type Notification Message!"};
// The text is the failure of the post.
inline constexpr ErrorNumber kFilePartPostFailed{ComponentError(101), ""};
inline constexpr ErrorNumber kFormattedBodyPostFailed{ComponentError(101),
                                                      "Error Connecting to Server!"};
inline constexpr ErrorNumber kNoIsaSegment{ComponentError(103),
                                           "This file does not contain an ISA Segment"};
// "Separtor" as the connector has always spelled it.
inline constexpr ErrorNumber kInvalidSegmentSeparator{ComponentError(104),
                                                      "Invalid Segment Separtor"};
inline constexpr ErrorNumber kNoDataToTransmit{
    ComponentError(105),
    "File does not contain data to transmit or incorrect delimiters are used."};
// A file whose size, time or content differ between the start of its sending and its
// last part (or just after it): it stays in the outbound folder.
inline constexpr ErrorNumber kFileChangedWhileSent{ComponentError(107),
                                                   "The file changed while it was sent"};
// A catalog block the clearinghouse did not take; the post's failure follows the text.
inline constexpr ErrorNumber kCatalogBlockRefused{ComponentError(100), "Error Sending Catalog"};
inline constexpr ErrorNumber kFtpReadFailed{ComponentError(105),
                                            "Error Reading Files from FTP Server"};
inline constexpr ErrorNumber kFtpSendFailed{ComponentError(105), "Error Sending File"};

// The connector engine: CFileTransfer, receiving files.
inline constexpr ErrorNumber kReceivePostFailed{ComponentError(101), "Error Connecting to Server!"};
inline constexpr ErrorNumber kInvalidReceiveReply{ComponentError(102), "Invalid Server Response"};
// A reply without a root or without MoreMsgs; the text is the reply itself.
inline constexpr ErrorNumber kIncompleteReceiveReply{ComponentError(101), ""};
inline constexpr ErrorNumber kInvalidEnvelopeInfo{ComponentError(103), "Invalid Envelope Info"};
inline constexpr ErrorNumber kDocumentNotConfigured{
    ComponentError(103),
    "The Received Document is not Configured\r\nPlease Refresh your Document Settings"};
// The text names the document.
inline constexpr ErrorNumber kInboundFolderNotFound{ComponentError(103),
                                                    "Inbound Directory Not Found for "};
inline constexpr ErrorNumber kInvalidInboundFileName{ComponentError(104),
                                                     "Invalid Inbound File Name Specified for "};
inline constexpr ErrorNumber kFtpUploadFailed{ComponentError(106), "Error Sending File: "};

// Reference data synchronization (CSyncData). "Syncrhonization" as the component has
// always spelled it. A refusal would be 0x80040066, which is already the document
// settings file's; it has a number of its own so the two cannot be taken for each other.
inline constexpr ErrorNumber kSyncRequestFailed{ComponentError(100),
                                                "Error Sending Syncrhonization Request"};
inline constexpr ErrorNumber kInvalidSyncReply{ComponentError(101), "Invalid Server Response"};
inline constexpr ErrorNumber kSyncRequestRefused{ComponentError(112),
                                                 "Synchronization Request Refused"};
inline constexpr ErrorNumber kInvalidSyncFile{ComponentError(103), "Invalid Synchronization File"};

// Acknowledgement receiving (CReceiveFiles). The sources differ: "CReceiveFiles" for
// the first, "CFileTransfer.ReceiveFiles" and "CFileTransfer" for the other two, as the
// claims side has always reported them.
inline constexpr ErrorNumber kAckReceiveFailed{ComponentError(101),
                                               "Error receiving files from Server!"};
inline constexpr ErrorNumber kAckInvalidServerResponse{ComponentError(102),
                                                       "Invalid Server Response"};
inline constexpr ErrorNumber kAckInvalidEnvelope{ComponentError(103), "Invalid Envelope Info"};

// The document settings file (Folders.qvl) that cannot be loaded: 0x80040066.
inline constexpr ErrorNumber kDocumentSettingsNotFound{ComponentError(102),
                                                       "Interchange Documents Settings not Found!"};

// The 837 builder: a batch whose claims do not all join. The builder raises it
// without text; the transmission adds the batch and what to do.
inline constexpr ErrorNumber kInconsistentBatch{1, "Inconsistent batch"};
// The 837 builder: a batch that is not in status S (generated already, or in another
// state), raised before a control number is taken and when queueing finds the batch
// taken meanwhile; 0x80040020. A batch that does not exist raises kNoCurrentRecord.
// The caller supplies the text (which batch, which status).
inline constexpr ErrorNumber kBatchNotReady{ComponentError(0x20), ""};
// The transmission: a control number that another batch of the database carries
// already (only a writer that bypasses the installation's lock can cause it);
// nothing is queued; 0x80040021. The caller supplies the text.
inline constexpr ErrorNumber kControlNumberInUse{ComponentError(0x21), ""};
// The 837 builder and the transmission: a batch whose interchange would be larger than
// one outbox row can hold, raised before it is built (from its claims and lines) and,
// should that estimate fall short, before it is queued; nothing is written;
// 0x8004002A. The caller supplies the text (the batch, how many claims a batch holds).
inline constexpr ErrorNumber kBatchTooLarge{ComponentError(0x2A), ""};

// The server refused the account.
inline constexpr ErrorNumber kAccountRefused{401, "ErrNo: 401"};

// The Internet connection check (EnsureInternetConnection), source "InternetConnect":
// the configured server cannot be reached on a LAN installation, or the dial-up
// command failed. "entablished" is the published spelling: deliberate.
inline constexpr ErrorNumber kNoLanConnection{kAutomationErrorBase,
                                              "No LAN Internet connection found"};
inline constexpr ErrorNumber kDialUpFailed{kAutomationErrorBase,
                                           "Dial-Up connection couldn't be entablished"};

// The service pack installer. The installation utility refuses a file that is not a
// component library (the caller names the file) and fails to change the registration
// file like any file write; the system installer reports a package it could not
// unpack. The printing components that are still missing after their package was
// installed: source "Install".
inline constexpr ErrorNumber kCannotRegisterComponent{ComponentError(0x120),
                                                      "Component cannot be registered"};
inline constexpr ErrorNumber kPackageNotInstalled{ComponentError(0x122),
                                                  "The package could not be installed"};
inline constexpr ErrorNumber kPrintingComponentsMissing{
    kAutomationErrorBase, "Halcyra Printing Components could not be installed."};

}  // namespace halcyra::platform
