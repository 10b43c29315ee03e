/*
 * Adapts a parameter to a value owned elsewhere: the state stays in the base class, and what must
 * reach the owner leaves through the two functions given to the constructor.
 */
#include "src/ressource/animableparameterclientwrapper.h"

namespace OV2 {

AnimableParameterClientWrapper::AnimableParameterClientWrapper(std::string name, int ressourceType,
                                                               ValuePush valuePush, RessourcePush ressourcePush,
                                                               AnyValue value, AnyValue minValue, AnyValue maxValue)
    : AnimableParameterBase(std::move(name), ressourceType, std::move(value), std::move(minValue),
                            std::move(maxValue))
    , m_valuePush(std::move(valuePush))
    , m_ressourcePush(std::move(ressourcePush))
{
}

AnimableParameterClientWrapper::~AnimableParameterClientWrapper() = default;

void AnimableParameterClientWrapper::setValue(const AnyValue& value)
{
    // Stored before the push and the signal, so a receiver that reads the parameter back finds the
    // new value.
    m_value = value;
    pushValue(value);
    emit valueChanged();
}

void AnimableParameterClientWrapper::setAnimationMode(int mode, std::function<void()> completion)
{
    if (isReady() && isAnimatable()) {
        AnimableParameterBase::setAnimationMode(mode, std::move(completion));
        return;
    }
    // A refused switch still completes, at once, so a caller waiting for the completion can go on.
    if (completion)
        completion();
}

void AnimableParameterClientWrapper::pushValue(const AnyValue& value)
{
    // Calling an empty std::function would throw, so either function may be left out.
    if (m_valuePush)
        m_valuePush(value);
}

void AnimableParameterClientWrapper::pushRessource(RessourceID ressource)
{
    if (m_ressourcePush)
        m_ressourcePush(ressource);
}

} // namespace OV2
