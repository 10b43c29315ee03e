#pragma once

// How a sequence's saved transition shader enters the project's assets: a
// found file (perhaps at another place, or located by the operator later)
// becomes the sequence's transition under its saved identifier and with its
// saved input values; a missing one only completes, and stays in the asset
// table to be located.

#include "app/assets.h"

#include <QPointer>

#include <memory>

namespace OV2 {

class SequenceSettings;
struct SequenceTransitionBlueprint;

class SequenceTransitionAssetFactory : public AssetFactory
{
public:
    // The settings are not owned; a factory whose settings went does
    // nothing but complete.
    SequenceTransitionAssetFactory(SequenceSettings* settings, std::shared_ptr<SequenceTransitionBlueprint> transition);

    void createAsset(const QString& path, std::function<void()> completion) override;

private:
    QPointer<SequenceSettings> m_settings;
    std::shared_ptr<SequenceTransitionBlueprint> m_transition;
};

} // namespace OV2
