#include "app/Interface/ov_widgets/editorressourceclient.h"

#include "app/learnableregistry.h"
#include "app/Help/ov_orvane.h"
#include "src/core/base/anyvalue.h"
#include "src/ressource/ressourceclient.h"

#include <QDebug>
#include <QWidget>

#include <any>

namespace OV2 {

std::unique_ptr<RessourceClient> makeEditorIntClient(QWidget* editor, std::function<void(int)> apply)
{
    const DestructionFlag gone = watchDestruction(editor);
    const QString name = editor->objectName();
    return std::make_unique<RessourceClient>(
        RessourceClient::Int, [gone, name, apply = std::move(apply)](const AnyValue& value) {
            const AnyValue copy = value;
            postToGuiThread([gone, name, apply, copy] {
                if (*gone)
                    return;
                if (const int* v = std::any_cast<int>(&copy))
                    apply(*v);
                else
                    qWarning().noquote() << name << ": a ressource value that is not an int was dropped";
            });
        });
}

} // namespace OV2
