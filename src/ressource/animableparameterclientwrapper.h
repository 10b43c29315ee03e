#pragma once

// An animable parameter for a value stored elsewhere (a map point's X or Y):
// a new fixed value goes to the value push function, the ressource that
// animates it to the ressource push function.

#include "src/ressource/animableparameterbase.h"

#include <functional>

namespace OV2 {

class AnimableParameterClientWrapper : public AnimableParameterBase
{
    Q_OBJECT

public:
    using ValuePush = std::function<void(const AnyValue&)>;
    using RessourcePush = std::function<void(RessourceID)>;

    AnimableParameterClientWrapper(std::string name, int ressourceType, ValuePush valuePush,
                                   RessourcePush ressourcePush, AnyValue value, AnyValue minValue,
                                   AnyValue maxValue);
    ~AnimableParameterClientWrapper() override;

    // Stores the value, pushes it and emits valueChanged.
    void setValue(const AnyValue& value);
    // When ready and animatable (float or colour): switches the source and
    // pushes the animating ressource (animated) or the value (fixed) once it
    // is known. Otherwise the mode stays. The completion runs in every case.
    void setAnimationMode(int mode, std::function<void()> completion) override;

protected:
    void pushValue(const AnyValue& value) override;
    void pushRessource(RessourceID ressource) override;

private:
    ValuePush m_valuePush;
    RessourcePush m_ressourcePush;
};

} // namespace OV2
