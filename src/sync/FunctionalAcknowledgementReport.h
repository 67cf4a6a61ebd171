#pragma once

#include <string>

#include "NotificationStore.h"
#include "sync/FunctionalAcknowledgement.h"

namespace halcyra::sync {

// The file report a 999 becomes on the batch it answers (whose ISA13 is
// `batch_control`), in the FileReport layout the report windows and `report --batch`
// show: the group's result, then each set listed with its status and, for every
// IK3/IK4, the segment (ID, position, loop) and element (position, data element, bad
// value) at fault with the guide's error code in words. Pure; thread-safe.
notification_store::FileReport FunctionalAcknowledgementReport(const FunctionalAcknowledgement& ack,
                                                               const std::string& batch_control);

}  // namespace halcyra::sync
