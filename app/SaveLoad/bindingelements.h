#pragma once

// The "bindings" block of a project file: the controls (key, MIDI, OSC,
// Art-Net) bound to each command, and the renames of commands that files
// older than 2.10.0 name in their former form.

#include "src/ressource/binding.h"

#include <vector>

class QXmlGet;
class QXmlPut;

namespace OV2 {

struct Version;

// The cursor's parent holds the block (the document's root). The records in
// command order: the first binding of a command wins, a key that cannot be
// bound drops only the key part (a binding left with no part goes), and
// commands of files older than 2.10.0 are renamed. No "bindings" gives no
// record. Throws std::runtime_error when a "binding" has no "command" or a
// "midi" lacks its device, channel or control.
std::vector<Binding> readBindings(QXmlGet& reader, const Version& fileVersion);
// The commands of a file of `fileVersion` in their present form: nothing
// changes from 2.10.0 on; before, a few commands are dropped and the
// sequence commands take their grid's name.
void renameLegacyBindings(std::vector<Binding>& bindings, const Version& fileVersion);
// One "bindings" element at the writer's position.
void writeBindings(QXmlPut& put, const std::vector<Binding>& bindings);

} // namespace OV2
