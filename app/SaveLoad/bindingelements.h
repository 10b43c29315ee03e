#pragma once

// The "bindings" block of a project file: the controls (key, MIDI, OSC,
// Art-Net) bound to each command, and the renames of commands that files
// older than 2.10.0 name in their former form.

#include "src/ressource/binding.h"
#include "src/ressource/qxmlputget.h"

#include <vector>

namespace OV2 {

struct Version;

// The parts of one "binding" element at the reader's position, each by its
// protocol's row in list order: the row's own elements, then its range and
// toggle in its properties element beside them (each value the file lacks
// keeps the record's default).
template<class B>
void readBindingParts(QXmlGet& reader, B& binding)
{
    B::Protocols::forEach([&](auto tag) {
        using Record = typename decltype(tag)::type;
        using Row = ProtocolRow<Record>;
        Record record;
        if (!Row::readXml(reader, record))
            return;
        if (reader.findAndDescend(QString::fromLatin1(Row::xmlProperties))) {
            if (reader.find(QStringLiteral("rangeMinNormalized")))
                record.min = float(reader.getDouble(double(record.min)));
            if (reader.find(QStringLiteral("rangeMaxNormalized")))
                record.max = float(reader.getDouble(double(record.max)));
            if (reader.find(QStringLiteral("forceToggle")))
                record.forceToggle = reader.getBool(record.forceToggle);
            reader.rise();
        }
        binding.template part<Record>() = record;
    });
}

// The parts a binding has, in list order, each followed by its properties.
template<class B>
void writeBindingParts(QXmlPut& put, const B& binding)
{
    B::Protocols::forEach([&](auto tag) {
        using Record = typename decltype(tag)::type;
        using Row = ProtocolRow<Record>;
        const std::optional<Record>& record = binding.template part<Record>();
        if (!record)
            return;
        Row::writeXml(put, *record);
        put.descend(QString::fromLatin1(Row::xmlProperties));
        put.putDouble(QStringLiteral("rangeMinNormalized"), double(record->min));
        put.putDouble(QStringLiteral("rangeMaxNormalized"), double(record->max));
        put.putBool(QStringLiteral("forceToggle"), record->forceToggle);
        put.rise();
    });
}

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
