// SPDX-License-Identifier: GPL-3.0-or-later

#include "EDirectXError.hpp"

namespace quorvane {

namespace {

// One table row: a device result code and its message.
struct TCodeText {
    std::uint32_t code;
    const char* text;
};

// Searched front to back by DSErrorText, so the first row with a given code is the one whose text
// is used.
const TCodeText kMessages[] = {
    {0x80004001, "The function called is not supported at this time."},
    {0x80004002, "The requested COM interface is not available."},
    {0x80004005, "An undetermined error occurred inside the DirectSound subsystem."},
    {0x80040110, "The object does not support aggregation."},
    {0x80070005, "Access is denied."},
    // The mark after "caller" is the acute accent U+00B4, not an apostrophe.
    {0x8007000E, "The DirectSound subsystem could not allocate sufficient memory to complete the "
                 "caller\u00B4s request."},
    {0x80070057, "An invalid parameter was passed to the returning function."},
    {0x8878000A, "The request failed because resources, such as a priority level, were already "
                 "in use by another caller."},
    {0x8878001E,
     "The control (volume, pan, and so forth) requested by the caller is not available."},
    {0x88780032, "This function is not valid for the current state of this object."},
    {0x88780046,
     "The caller does not have the priority level required for the function to succeed."},
    {0x88780064, "The specified wave format is not supported."},
    {0x88780078, "No sound driver is available for use."},
    {0x88780082, "The object is already initialized."},
    {0x88780096, "The buffer memory has been lost and must be restored."},
    {0x887800A0, "Another application has a higher priority level, preventing this call from "
                 "succeeding."},
    {0x887800AA, "The IDirectSound::Initialize method has not been called or has not been "
                 "called successfully before other methods were called."},
    {0x887800B4,
     "Tried to create a DSBCAPS_CTRLFX buffer shorter than DSBSIZE_FX_MIN milliseconds."},
    {0x887800BE, "Attempt to use DirectSound 8 functionality on an older DirectSound object."},
    {0x887800C8, "A circular loop of send effects was detected."},
    {0x887800D2, "The GUID specified in an audiopath file does not match a valid MIXIN buffer."},
    {0x887800DC, "The effects requested could not be found on the system, or they were found "
                 "but in the wrong order, or in the wrong hardware/software locations."},
    {0x88781161, "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)."},
};

} // namespace

// Compares as unsigned 32-bit, so a negative signed code such as kDSErrOutOfMemory matches its
// hexadecimal row. The table is small and searched on each call with no cache.
std::string DSErrorText(std::int32_t code) {
    for (const auto& m : kMessages) {
        if (m.code == static_cast<std::uint32_t>(code)) {
            return m.text;
        }
    }
    // Any code not in the table, including a success code such as 0, gets this text.
    return "Unrecognized Error";
}

// Used around each device call whose result must succeed. The exception carries both the message
// and the raw code, so callers can branch on ErrorCode.
void DXCheck(std::int32_t code) {
    // Any nonzero value raises, positive ones included, not only the negative failure codes.
    if (code != kDSOk) {
        // The text is looked up before the throw, so an unknown code still raises, with
        // "Unrecognized Error" as its message.
        throw EDirectXError(DSErrorText(code), code);
    }
}

} // namespace quorvane
