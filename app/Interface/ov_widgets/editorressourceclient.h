#pragma once

// The ressource client an editor owns so that a ressource can set its value:
// values arrive on the pushing thread (the render thread), so the client
// only copies them and hands them to the GUI thread, where they reach the
// editor while it lives. A value of another type than the client's is
// dropped with a log line naming the editor.

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace OV2 {

class RessourceClient;

std::unique_ptr<RessourceClient> makeEditorIntClient(QWidget* editor, std::function<void(int)> apply);

} // namespace OV2
