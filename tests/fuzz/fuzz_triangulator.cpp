// Rings of any float coordinates: the triangulation ends, and every index
// it gives lies inside the ring, three to a triangle.

#include "src/tools/triangulator.h"

#include "tests/fuzz/fuzzsupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    OV2::fuzz::silenceLog();
    OV2::fuzz::Reader in(data, size);
    std::vector<OV2::Coordinates> ring;
    while (in.left() >= 2 * sizeof(float)) {
        const float x = in.take<float>();
        const float y = in.take<float>();
        ring.emplace_back(x, y);
    }
    const std::vector<std::uint32_t> indices = OV2::Triangulator::triangulate(ring);
    OV_FUZZ_CHECK(indices.size() % 3 == 0);
    OV_FUZZ_CHECK(indices.size() <= 3 * (ring.size() < 2 ? 0 : ring.size() - 2));
    for (std::uint32_t i : indices)
        OV_FUZZ_CHECK(i < ring.size());
    return 0;
}
