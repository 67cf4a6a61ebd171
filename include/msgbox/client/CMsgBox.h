#pragma once

#include <memory>

#include "msgbox/MsgBoxInterface.h"

namespace halcyra::msgbox::client {

// A client of the TWMsgBox window server. Each object keeps its own connection to
// the server, which it starts when none answers; every call is a synchronous call
// into the server that times out (error kServerUnavailable) instead of hanging.
// CancelAction arrives from the server at any time and is raised to the handler
// from the next DoEvents().
class CMsgBox : public _CMsgBox {
 public:
  CMsgBox();
  ~CMsgBox() override;
  CMsgBox(const CMsgBox&) = delete;
  CMsgBox& operator=(const CMsgBox&) = delete;

  std::int32_t AddMsg(const std::string& strMessage, IconQualifier icQualifier,
                      std::int32_t lngPos) override;
  void AddDetail(const std::string& strDetails, IconQualifier lngQlfr,
                 bool Tittle = false) override;
  void Clear(bool DisableClose = false) override;
  void ChangeLastTo(IconQualifier icQualifier) override;
  void CloseWindow() override;
  void EnableClose() override;
  void ChangeProgressBar(double dblPercent) override;
  void DisableClose() override;
  void SetManualProgressBar(bool value) override;
  bool ManualProgressBar() override;
  void SetDetailsAsMsgBox(bool value) override;
  bool DetailsAsMsgBox() override;
  void SetFormTitle(const std::string& value) override;
  std::string FormTitle() override;
  void SetEventHandler(std::weak_ptr<CMsgBoxEvents> handler) override;

  class Channel;

 private:
  std::shared_ptr<Channel> channel_;
  int hook_ = 0;
};

}  // namespace halcyra::msgbox::client
