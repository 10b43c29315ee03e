// The session's page: the key it makes, the interface and key it keeps and
// hands to the session, the switch, and who is in the session.
#include "app/sequences/netsessiondialog.h"

#include "app/Help/ov_helperfunction.h"
#include "app/sequences/netsession.h"
#include "app/sequences/netsynchronizer.h"
#include "app/settings.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

using namespace OV2;
using OV2::test::spinUntil;

TEST(NetSessionDialog, MadeKeysAreShortCodesThatDoNotRepeat)
{
    const QRegularExpression form(QStringLiteral("^[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString key = NetSessionDialog::makeSessionKey();
        EXPECT_TRUE(form.match(key).hasMatch()) << key.toStdString();
        seen.insert(key);
    }
    // The set drops duplicates, so a size of 200 means that no two keys were equal.
    EXPECT_EQ(seen.size(), 200);
}

TEST(NetSessionDialog, TheInterfaceAndKeyReachTheSessionAndItsComputersAreListed)
{
    // The test writes to the program's own settings store. The old values are kept first and then
    // removed, so that the page starts from its defaults; the loop at the end puts them back.
    QSettings& store = currentSettings().store();
    const QVariant oldInterface = store.value(QLatin1String(NetSynchronizer::interfaceKey));
    const QVariant oldKey = store.value(QLatin1String(NetSynchronizer::sessionKeyKey));
    store.remove(QLatin1String(NetSynchronizer::interfaceKey));
    store.remove(QLatin1String(NetSynchronizer::sessionKeyKey));

    netsync::Config c;
    c.port = 0;
    // The identifier is fixed because the list names a computer by its first eight digits: this
    // one must show as "Computer 7dd6996b".
    c.instanceId = QStringLiteral("{7dd6996b-1bd9-48fc-bed1-45eb1ef3a58c}");
    NetSession session(c);
    {
        // The block closes both pages before the settings they were given are put back.
        NetSessionDialog page(session, currentSettings());
        ASSERT_GE(page.interfaceList()->count(), 1);
        // With no interface stored the page picks loopback. The address is read from the item's
        // data, not from its visible text.
        EXPECT_EQ(page.interfaceList()->currentData().toString(), QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(page.sessionSwitch()->isChecked());
        EXPECT_TRUE(page.statusText()->text().contains(QStringLiteral("other Orvane instances of this computer")));

        // A made key is kept and reaches the session.
        page.makeKeyButton()->click();
        const QString key = page.keyField()->text();
        EXPECT_EQ(key.size(), 9);
        EXPECT_EQ(store.value(QLatin1String(NetSynchronizer::sessionKeyKey)).toString(), key);
        // The store keeps the key as text while the session holds its UTF-8 bytes, so the two are
        // compared in different forms.
        EXPECT_EQ(session.synchronizer().config().sessionKey, key.toUtf8());

        // The switch puts this computer in its own list.
        page.sessionSwitch()->click();
        EXPECT_TRUE(session.isEnabled());
        // The list fills some time after the click, so the text is waited for. The count is tested
        // first because item(0) is null in an empty list.
        ASSERT_TRUE(spinUntil([&] {
            return page.computerList()->count() == 1
                   && page.computerList()->item(0)->text() == QStringLiteral("Computer 7dd6996b (this computer, leads)");
        }));
        EXPECT_TRUE(page.statusText()->text().contains(QStringLiteral("This computer leads the session.")));

        // Every computer's network: without a key it stays off and says so.
        store.setValue(QLatin1String(NetSynchronizer::interfaceKey), QStringLiteral("0.0.0.0"));
        // The interface went straight into the store, so a page made after that is needed to show
        // it.
        NetSessionDialog network(session, currentSettings());
        EXPECT_EQ(network.interfaceList()->currentData().toString(), QStringLiteral("0.0.0.0"));
        network.keyField()->clear();
        // clear() and setText() do not emit editingFinished; QLineEdit does so on Return or when
        // it loses focus. The test emits it to have the page take the key over.
        emit network.keyField()->editingFinished();
        // The first page's click had switched the session on, so this also shows that a running
        // session is stopped when its network needs a key and has none.
        EXPECT_FALSE(session.isEnabled());
        EXPECT_TRUE(network.statusText()->text().contains(QStringLiteral("needs a session key")));
        EXPECT_FALSE(network.sessionSwitch()->isChecked());
        // A click checks the box before the page can refuse, so the page has to uncheck it again.
        // That is why the box is tested as well as the session.
        network.sessionSwitch()->click();
        EXPECT_FALSE(session.isEnabled());
        EXPECT_FALSE(network.sessionSwitch()->isChecked());
        // With a typed key it switches on.
        network.keyField()->setText(QStringLiteral("stage-42"));
        emit network.keyField()->editingFinished();
        network.sessionSwitch()->click();
        EXPECT_TRUE(session.isEnabled());
        EXPECT_EQ(session.synchronizer().config().sessionKey, QByteArray("stage-42"));
        session.setSynchronizationEnabled(false);
    }
    for (auto [name, value] : {std::pair {NetSynchronizer::interfaceKey, oldInterface},
                               std::pair {NetSynchronizer::sessionKeyKey, oldKey}}) {
        // An invalid QVariant means that the setting had no value before. It is then removed, so
        // that it reads as unset again.
        if (value.isValid())
            store.setValue(QLatin1String(name), value);
        else
            store.remove(QLatin1String(name));
    }
}
