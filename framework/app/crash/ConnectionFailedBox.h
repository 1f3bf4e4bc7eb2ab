#pragma once
// The question after a report could not be sent, for the crash window and for the boxes that
// stand in for it.
namespace Lumo {

// "Connection Failed": "Failed to connect to server." with Retry and Cancel; true for Retry.
// Cancel is the default: where no one can answer (no box can be shown) the default answers,
// and Retry would then send for ever.
bool AskRetryAfterFailedSend();

}  // namespace Lumo
