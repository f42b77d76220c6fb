// How every run of NAVLOG ends.
#pragma once

#include "texts.hpp"

namespace navlog {

// Writes the message to standard error in the encoding of the user's
// locale.
void tell(const Message &message);

// Ends the process with the given status once standard output has been
// written out. A report that could not be written in full is a failure,
// whatever the run found: then the status is 1 and standard error says why.
[[noreturn]] void end_run(int status);

// The encodings a message on standard error can be written in. The report
// is Shift-JIS wherever it runs; standard error is read on the terminal,
// so it follows the user's locale.
enum class MessageEncoding { Utf8, Cp932, Ascii };

// The encoding for a locale's character set, as nl_langinfo(CODESET) names
// it ("UTF-8", "SHIFT_JIS", ...): ASCII for any set that is neither.
MessageEncoding message_encoding_for(const char *codeset);

}  // namespace navlog
