#pragma once

// A handle view that records what it hears and on which thread, and a
// two-handle mesh to attach it to.

#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "support/testmesh.h"

#include <QThread>

#include <vector>

namespace OV2::test {

class RecordingView : public HandleView
{
public:
    std::vector<Coordinates> received;
    std::vector<QThread*> threads;

private:
    void onSyncWithCoordinates(OV2::Coordinates coord) override
    {
        received.push_back(coord);
        threads.push_back(QThread::currentThread());
    }
};

class TwoHandles : public TestMesh
{
public:
    TwoHandles() { registerHandles(); }
    const std::vector<Coordinates>& outline() const override { return points; }
    std::vector<Coordinates> points{{0.5f, 0.25f}, {-1.0f, 2.0f}};

protected:
    void registerHandles() override
    {
        for (quint32 i = 0; i < 2; ++i)
            addHandle(HandleID(i + 1), [this, i]() -> Coordinates& { return points[i]; });
    }
};

} // namespace OV2::test
