#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourceclientscollection.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QTemporaryDir>

using OV2::AnyValue;
using OV2::RessourceClient;
using OV2::RessourceClientsCollection;

namespace {

class ConstantRessource : public OV2::Ressource
{
public:
    bool isType(int type) const override { return type == RessourceClient::Float; }
    AnyValue value() const override { return current; }
    float current = 0.75f;
};

} // namespace

TEST(RessourceClientsCollection, DescriptorValueTexts)
{
    using C = RessourceClient;
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(RessourceClientsCollection::parseUniformValue(C::Float, ".5f")), 0.5f);
    EXPECT_FLOAT_EQ(OV2::anyCast<float>(RessourceClientsCollection::parseUniformValue(C::Float, "")), 1.f);
    EXPECT_EQ(OV2::anyCast<int>(RessourceClientsCollection::parseUniformValue(C::Int, "")), 1);
    EXPECT_EQ(OV2::anyCast<glm::vec4>(RessourceClientsCollection::parseUniformValue(C::Vec4, "{1.0, 2.0}")),
              glm::vec4(1, 2, 0, 0));
    EXPECT_EQ(OV2::anyCast<glm::vec2>(RessourceClientsCollection::parseUniformValue(C::Vec2, "{1, 2, 3, 4, 5}")),
              glm::vec2(1, 2));
    EXPECT_EQ(OV2::anyCast<glm::bvec4>(RessourceClientsCollection::parseUniformValue(C::BVec4, "{true, false}")),
              glm::bvec4(true, false, false, false));
    EXPECT_EQ(OV2::anyCast<glm::bvec4>(RessourceClientsCollection::parseUniformValue(C::BVec4, "1, 0, 1, 0")),
              glm::bvec4(false));
    const glm::mat2 m = OV2::anyCast<glm::mat2>(RessourceClientsCollection::parseUniformValue(C::Mat2, "{1, 2, 3, 4}"));
    EXPECT_EQ(m[0], glm::vec2(1, 2));
    struct BoolCase
    {
        const char* text;
        bool value;
    };
    for (const BoolCase& c : {BoolCase{"", true}, {"0", false}, {"false", false}, {"FALSE", true}, {"true", true}}) {
        EXPECT_EQ(OV2::anyCast<bool>(RessourceClientsCollection::parseUniformValue(C::Bool, c.text)), c.value) << c.text;
    }
    EXPECT_THROW(OV2::anyCast<float>(AnyValue(1)), std::bad_any_cast);
}

TEST(RessourceClientsCollection, LookupAndDirtyFlags)
{
    RessourceClientsCollection clients;
    ASSERT_NE(clients.addUniform("amount", RessourceClient::Float, 3, "Amount"), nullptr);
    ASSERT_NE(clients.addUniform("tex", RessourceClient::Sampler2D, -1), nullptr);
    EXPECT_EQ(clients.addUniform("amount", RessourceClient::Int, 4), nullptr); // name taken
    EXPECT_EQ(clients.list(RessourceClient::Float).size(), 1u);
    EXPECT_EQ(clients.entry("tex")->unit, 0);

    EXPECT_EQ(clients.clientByNameOrLabel("Amount"), clients.client("amount"));
    EXPECT_EQ(clients.client("Amount"), nullptr); // exact name only
    OV2::test::MessageCapture capture;
    EXPECT_EQ(clients.clientByNameOrLabel("other"), nullptr);
    EXPECT_TRUE(capture.contains("Collection does not contain client with such name or label: other"));

    RessourceClient* amount = clients.client("amount");
    amount->setDirty(false);
    clients.setValue("amount", 2); // ints are numbers for a float uniform
    EXPECT_TRUE(amount->isDirty());
    EXPECT_FLOAT_EQ(clients.entry("amount")->f[0], 2.f);
    EXPECT_THROW(amount->setValue(glm::vec2(1.f)), std::bad_any_cast);
    EXPECT_FLOAT_EQ(clients.entry("amount")->f[0], 2.f);

    clients.clear();
    EXPECT_FALSE(clients.hasClient("amount"));
}

TEST(Ressource, PushesToClientsAndDetaches)
{
    ConstantRessource ressource;
    ressource.setPushOnConnect(true);
    std::vector<float> received;
    auto client = std::make_unique<RessourceClient>(RessourceClient::Float, [&](const AnyValue& v) {
        received.push_back(OV2::anyCast<float>(v));
    });
    ressource.addClient(client.get());
    ressource.addClient(client.get()); // once only
    ressource.pushValue(0.25f);
    EXPECT_EQ(received, (std::vector<float>{0.75f, 0.25f}));
    EXPECT_TRUE(ressource.hasClient(client.get()));
    {
        // A value of another type is refused with a report, never thrown
        // through the pushing thread; the client keeps its last value.
        OV2::test::MessageCapture capture;
        EXPECT_NO_THROW(ressource.pushValue(QStringLiteral("not a float")));
        EXPECT_TRUE(capture.contains(QStringLiteral("Wrong value type pushed to a client")));
        EXPECT_FLOAT_EQ(OV2::anyCast<float>(client->value()), 0.25f);
        EXPECT_EQ(received.size(), 2u);
    }
    const RessourceClient* gone = client.get();
    client.reset(); // a destroyed client leaves its ressources
    EXPECT_FALSE(ressource.hasClient(gone));
    ressource.pushValue(0.5f);
    EXPECT_EQ(received.size(), 2u);
}

namespace {

// A linked program with one float uniform "amount", in a context of its own.
struct AmountProgram
{
    AmountProgram()
    {
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        ok = context.create() && context.makeCurrent(&surface);
        ok = ok && program.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                                   "#version 330 core\nuniform float amount;\n"
                                                   "void main() { gl_Position = vec4(amount); }\n");
        ok = ok && program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                                   "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1); }\n");
        ok = ok && program.link();
    }
    ~AmountProgram() { context.doneCurrent(); }
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLShaderProgram program;
    bool ok = false;
};

} // namespace

TEST(RessourceClientsCollectionGL, ADescriptorThatIsNotWellFormedIsRefusedWhole)
{
    AmountProgram gl;
    ASSERT_TRUE(gl.ok);
    QTemporaryDir dir;
    const QString wellFormed = QStringLiteral("<SHADER name=\"t\"><UNIFORM name=\"amount\"><LABEL>Amount</LABEL>"
                                              "<DEFAULT_VAL>.25f</DEFAULT_VAL></UNIFORM></SHADER>");
    struct Case
    {
        const char* what;
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {"well-formed", wellFormed, true},
        {"cut short after the uniform", wellFormed.left(wellFormed.indexOf(QStringLiteral("</SHADER>"))), false},
        {"mismatched tags", QStringLiteral("<SHADER><UNIFORM name=\"amount\"><DEFAULT_VAL>.25f</LABEL></UNIFORM></SHADER>"),
         false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("d.xml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.toUtf8());
        file.close();
        RessourceClientsCollection clients;
        OV2::test::MessageCapture capture;
        EXPECT_EQ(clients.initFromXml(&gl.context, &gl.surface, &gl.program, path.toStdString()), c.accepted) << c.what;
        EXPECT_EQ(clients.hasClient("amount"), c.accepted) << c.what;
        EXPECT_EQ(capture.contains(QStringLiteral("Could not read XML file")), !c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(clients.entry("amount")->f[0], 0.25f);
        }
    }
}
