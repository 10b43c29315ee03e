// The geometry lock between threads: an edit from one thread waits for a
// reader that holds the lock on another.

#include "src/geometry/geoobject.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace OV2;

namespace {

// A four-handle shape whose outline and mesh are its handle positions.
class Quad4 : public GeoObject
{
public:
    explicit Quad4(std::vector<Coordinates> points) : m_points(std::move(points))
    {
        registerHandles();
        m_vertices = m_points;
        m_triangles = {0, 1, 2, 0, 2, 3};
        m_centroid = polygonCentroid(m_points);
    }

    const std::vector<Coordinates>& outline() const override { return m_points; }
    const std::vector<Coordinates>& outlineNormals() const override { return m_none; }
    const std::vector<Coordinates>& textureCoordinates() const override { return m_none; }
    const std::vector<Coordinates>& points() const { return m_points; }

    std::vector<Coordinates> m_none;
    std::vector<std::pair<quint32, Coordinates>> moves;
    std::vector<quint32> retessellated;
    std::vector<Coordinates> extra;

    using GeoObject::addHandle;

protected:
    void translateShape(const Coordinates& d) override
    {
        for (Coordinates& p : m_points)
            p += d;
    }
    void rotateShape(const Coordinates& c, float a) override
    {
        for (Coordinates& p : m_points)
            p = rotatePoint(p, c, a);
    }
    void scaleShape(const Coordinates& c, float sx, float sy, float a) override
    {
        for (Coordinates& p : m_points)
            p = scalePoint(p, c, sx, sy, a);
    }
    void onHandleMoved(const HandleID& h, const Coordinates& d) override { moves.emplace_back(h.value(), d); }
    void retessellateAroundHandle(const HandleID& h) override
    {
        retessellated.push_back(h.value());
        m_vertices[h.value() - 1] = m_points[h.value() - 1];
    }
    void registerHandles() override
    {
        for (std::size_t i = 0; i < m_points.size(); ++i)
            addHandle(HandleID(quint32(i + 1)), [this, i]() -> Coordinates& { return m_points[i]; });
    }
    std::vector<Coordinates> extraBoundingPoints() const override { return extra; }

private:
    std::vector<Coordinates> m_points;
};

std::vector<Coordinates> square() { return {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}; }

void expectNear(const Coordinates& a, const Coordinates& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(GeoObjectLocking, AnEditWaitsForAReaderOnAnotherThread)
{
    Quad4 geo(square());
    std::atomic<bool> readerHolds{false};
    std::atomic<bool> releaseReader{false};
    std::atomic<bool> editDone{false};
    Coordinates seenFirst, seenLast;

    std::thread reader([&] {
        auto guard = geo.lock();
        seenFirst = geo.points()[2];
        readerHolds = true;
        test::waitFor([&] { return releaseReader.load(); });
        seenLast = geo.points()[2];
    });
    ASSERT_TRUE(test::waitFor([&] { return readerHolds.load(); }));
    std::thread editor([&] {
        geo.setHandleCoordinates(HandleID(3), {4, 4});
        editDone = true;
    });
    // The editor is parked on the geometry lock while the reader holds it.
    EXPECT_FALSE(test::waitFor([&] { return editDone.load(); }, 100));
    releaseReader = true;
    reader.join();
    editor.join();
    EXPECT_EQ(seenFirst, seenLast);
    EXPECT_TRUE(editDone);
    expectNear(geo.points()[2], {4, 4});
}
