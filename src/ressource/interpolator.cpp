/*
 * Starts with an input client that ignores what it gets; once bound, each float it receives
 * becomes the position and the resulting value is pushed.
 */
#include "src/ressource/interpolator.h"

namespace OV2 {

namespace {

RessourceClientDescriptor inputDescriptor()
{
    RessourceClientDescriptor d;
    d.name = InterpolatorBase::InputName;
    d.label = InterpolatorBase::InputName;
    d.defaultValue = AnyValue(0.5f);
    return d;
}

} // namespace

InterpolatorBase::InterpolatorBase()
    : m_input(std::make_unique<RessourceClient>(RessourceClient::Float, inputDescriptor(),
                                                [](const AnyValue&) {}, [] {}, false))
{
}

InterpolatorBase::~InterpolatorBase()
{
    m_input.reset();
}

void InterpolatorBase::bindInput()
{
    // The setter calls the pure virtual value(), so the derived constructor binds it, after its
    // ends are set.
    m_input->setSetter([this](const AnyValue& v) {
        m_x = anyCast<float>(v);
        pushValue(value());
    });
}

} // namespace OV2
