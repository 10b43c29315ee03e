#include "app/SaveLoad/bindingelements.h"

#include "app/SaveLoad/version.h"
#include "src/ressource/bindablekey.h"
#include "src/ressource/qxmlputget.h"

#include <QRegularExpression>

#include <algorithm>

namespace OV2 {

namespace {

const QString bindingsTag = QStringLiteral("bindings");
const QString bindingTag = QStringLiteral("binding");

Binding readBinding(QXmlGet& reader)
{
    Binding b;
    reader.findOrThrow(QStringLiteral("command"));
    b.command = reader.getString();
    readBindingParts(reader, b);
    return b;
}

// Commands of files before 2.10.0 that no longer exist.
const std::vector<QRegularExpression>& legacyDeletions()
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> out;
        for (const char* p : {"(?!Sequencer / .* / Shader \\d+ / .*)Sequencer / .* / Toggle",
                              "(?!Sequencer / .* / Shader \\d+ / .*)Sequencer / .* / Loop",
                              "Sequencer / Delete Sequence", "Sequencer / Add Sequence",
                              "Sequencer / SlotNumber / Select", "Sequencer / SlotNumber / Play"})
            out.emplace_back(QRegularExpression::anchoredPattern(QString::fromLatin1(p)));
        return out;
    }();
    return patterns;
}

struct LegacyRename
{
    QRegularExpression pattern;
    // Place markers left after %1, which holds the grid of the former
    // sequencer, filled by the captures in order.
    QString commandTemplate;
};

const std::vector<LegacyRename>& legacyRenames()
{
    static const std::vector<LegacyRename> rules = [] {
        const QString grid = QStringLiteral("Sequences");
        struct Rule
        {
            const char* pattern;
            const char* result;
            bool hasGrid;
        };
        const Rule table[] = {
            {"Sequencer / (.*) / Select", "Sequencer / %1 / %2 / Edit", true},
            {"Sequencer / (.*) / Play", "Sequencer / %1 / %2 / Play", true},
            {"Sequencer / Previous", "Sequencer / Sequences / Play Previous", false},
            {"Sequencer / Next", "Sequencer / Sequences / Play Next", false},
            {"Sequencer / Play", "Sequencer / Timeline / Play", false},
            {"Sequencer / Stop", "Sequencer / Timeline / Stop", false},
            {"Sequencer / Random", "Sequencer / Autopilot / Direction / Random", false},
            {"Sequencer / (.*) / Shader (\\d+) / (.*)", "Sequencer / %1 / %2 / Shader %3 / %4", true},
            {"Sequencer / (.*) / Transition / (.*)", "Sequencer / %1 / %2 / Transition / %4", true},
        };
        std::vector<LegacyRename> out;
        for (const Rule& r : table) {
            QString result = QString::fromLatin1(r.result);
            if (r.hasGrid)
                result = result.arg(grid);
            out.push_back({QRegularExpression(QString::fromLatin1(r.pattern)), result});
        }
        return out;
    }();
    return rules;
}

} // namespace

void renameLegacyBindings(std::vector<Binding>& bindings, const Version& fileVersion)
{
    if (!(fileVersion < Version(2, 10, 0)))
        return;
    bindings.erase(std::remove_if(bindings.begin(), bindings.end(),
                                  [](const Binding& b) {
                                      for (const QRegularExpression& p : legacyDeletions())
                                          if (p.match(b.command).hasMatch())
                                              return true;
                                      return false;
                                  }),
                   bindings.end());
    for (Binding& b : bindings) {
        for (const LegacyRename& rule : legacyRenames()) {
            const QRegularExpressionMatch m = rule.pattern.match(b.command);
            if (!m.hasMatch())
                continue;
            QString command = rule.commandTemplate;
            for (int k = 1; k <= m.lastCapturedIndex(); ++k)
                command = command.arg(m.captured(k));
            b.command = command;
            break;
        }
    }
}

std::vector<Binding> readBindings(QXmlGet& reader, const Version& fileVersion)
{
    std::vector<Binding> list;
    if (!reader.findAndDescend(bindingsTag))
        return list;
    while (reader.findNextAndDescend(bindingTag)) {
        Binding b = readBinding(reader);
        reader.rise();
        const bool known = std::any_of(list.begin(), list.end(), [&](const Binding& o) { return o.command == b.command; });
        if (!known)
            list.push_back(std::move(b));
    }
    reader.rise();
    // A key outside the bindable ranges cannot be bound: only that part goes.
    for (Binding& b : list)
        if (b.key && !isBindableKey(b.key->key))
            b.key.reset();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Binding& b) { return b.isEmpty(); }), list.end());
    renameLegacyBindings(list, fileVersion);
    std::stable_sort(list.begin(), list.end(), [](const Binding& a, const Binding& b) { return a.command < b.command; });
    return list;
}

void writeBindings(QXmlPut& put, const std::vector<Binding>& bindings)
{
    put.descend(bindingsTag);
    for (const Binding& b : bindings) {
        put.descend(bindingTag);
        put.putString(QStringLiteral("command"), b.command);
        writeBindingParts(put, b);
        put.rise();
    }
    put.rise();
}

} // namespace OV2
