// The add-source menu: its entries in order and the signal each emits.

#include "app/media/addsourcemenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMetaMethod>
#include <QSignalSpy>

namespace {
// Turns a separator into "|", so that one list comparison covers the texts, their order and where
// the separator stands.
QStringList texts(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}
} // namespace

TEST(AddSourceMenu, OffersTheKindsInOrderAndThePlaylistOnlyWhenAsked)
{
    AddSourceMenu plain(nullptr, false);
    const QStringList kinds = {"Video, GIF, Image", "Shader", "Spout Stream", "NDI Stream", "Live Cam",
                               "DeckLink Input", "Text"};
    EXPECT_EQ(texts(plain), kinds);
    // The flag adds two entries, the separator at position 7 and Playlist at 8, which is why the
    // signal table below skips 7.
    AddSourceMenu full(nullptr, true);
    EXPECT_EQ(texts(full), kinds + QStringList({"|", "Playlist"}));
    // Nothing here receives Spout, NDI or DeckLink: greyed out, saying why.
    for (QAction* action : full.actions()) {
        if (action->isSeparator())
            continue;
        const bool unavailable = action->text() == "Spout Stream" || action->text() == "NDI Stream"
                                 || action->text() == "DeckLink Input";
        // Comparing the two booleans checks both directions: the three named entries must be
        // disabled, and the others must be enabled.
        EXPECT_EQ(action->isEnabled(), !unavailable) << action->text().toStdString();
        EXPECT_EQ(action->toolTip() == AddSourceMenu::unavailableText, unavailable) << action->text().toStdString();
    }
}

TEST(AddSourceMenu, EachEntryEmitsItsOwnSignal)
{
    AddSourceMenu menu(nullptr, true);
    const QMetaObject& meta = AddSourceMenu::staticMetaObject;
    // Entry position to signal name; the signals are declared in another order.
    const std::vector<std::pair<int, const char*>> rows = {
        {0, "addVideoGifImageTriggered()"}, {1, "addShaderTriggered()"}, {2, "addSpoutSyphonTriggered()"},
        {3, "addNDITriggered()"}, {4, "addLiveCamTriggered()"}, {5, "addDeckLinkTriggered()"},
        {6, "addTextTriggered()"}, {8, "addPlaylistTriggered()"}};
    // Skips the methods inherited from the base classes, so that the loop below spies only on the
    // menu's own signals.
    const int first = meta.methodOffset();
    // NDI is entry 3 but own method 5, so matching entries to signals by position would fail.
    EXPECT_EQ(meta.indexOfSignal("addNDITriggered()") - first, 5);
    // The wiring of every entry, the greyed-out ones included.
    for (QAction* action : menu.actions())
        action->setEnabled(true);
    // Each row gets new spies, so the counts start at zero. A disabled action does not emit on
    // trigger(), hence the enabling above.
    for (const auto& row : rows) {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (int i = first; i < meta.methodCount(); ++i)
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                spies.push_back(std::make_unique<QSignalSpy>(&menu, meta.method(i)));
        menu.actions().at(row.first)->trigger();
        int fired = 0;
        for (std::size_t k = 0; k < spies.size(); ++k)
            if (spies[k]->count() > 0) {
                ++fired;
                // Spy k belongs to method first + k only because moc lists a class's signals
                // before its slots and other methods, leaving no gap.
                EXPECT_EQ(meta.method(first + int(k)).methodSignature(), QByteArray(row.second));
            }
        // Catches an entry that emits nothing as well as one that emits two signals.
        EXPECT_EQ(fired, 1) << row.second;
    }
}
