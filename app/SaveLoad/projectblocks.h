#pragma once

// The blocks of a project file, in the order the writer puts them: each
// with its element, whether a file must hold it, its reader and its writer.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QXmlGet;
class QXmlPut;

namespace OV2 {

struct ProjectBlock
{
    QString element;
    bool required;
    std::function<void(const std::shared_ptr<QXmlGet>&, std::function<void(bool)> done)> load;
    std::function<void(QXmlPut&)> write;
};

const std::vector<ProjectBlock>& projectBlocks();

} // namespace OV2
