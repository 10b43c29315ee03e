#pragma once

// Which hardware decoders a video tries, in order, when hardware decoding is
// on. The setting "hwAccelMDKDecoders" holds a list such as
// {"FFmpeg:hwaccel=vaapi", "FFmpeg"}: each "FFmpeg:hwaccel=<device>" entry
// names an FFmpeg hardware device type, and plain "FFmpeg" is the software
// decoder, which always comes last whatever the list says.

#include <QString>
#include <QStringList>

namespace OV2 {

// The decoders without hardware: FFmpeg's software decoder alone.
const QStringList& defaultMDKDecoders();
// The list used with hardware decoding while the setting is absent or empty.
const QStringList& defaultHwAccelMDKDecoders();
// The stored list, or the default one when the setting is absent or empty.
QStringList configuredVideoDecoders();

// The device names of the hardware entries, in order, without repeats.
// Entries of another form are logged once each and left out.
QStringList hardwareDeviceNames(const QStringList& decoders);

} // namespace OV2
