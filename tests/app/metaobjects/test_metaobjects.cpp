// Every QObject class against the meta-object contract in metaobjects.json:
// class and super-class names, the methods from methodOffset() with their
// normalised signatures, access, kind, cloned default-argument entries,
// return types and parameter names; the properties with their flags and
// notify signals; the enums; the class info (or, for the QML entries, the
// registration in "com.norvik.orvane" 1.0); the further bases that
// qt_metacast answers; the argument and property types the generated code
// registers; and the classes that answer with a base's meta-object.
//
// A class of the contract is either built (listed in auditedclasses.h) and
// matches, or is a stand-in (standins.txt: it cannot exist on this platform)
// and must not exist, or is still to be built (tobuild.txt) and must still
// fail; a class that matches while listed there fails too, so both lists
// stay true.
#include "tests/app/metaobjects/auditedclasses.h"

#include "app/exports/exportqmltypes.h"
#include "app/qmlregistration.h"
#include "app/sequences/sequencerids.h"
#include "src/core/glshadereffectid.h"
#include "src/interface/projectionid.h"
#include "support/testsupport.h"

#include <QAbstractSocket>

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iostream>
#include <type_traits>
#include <typeinfo>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The answer of a class's qt_metacast to a name: null, or the offset of the
// returned pointer from the object's start.
struct CastAnswer
{
    bool answered = false;
    std::ptrdiff_t offset = 0;
};

template<class T, class = void>
struct IsQObjectClass : std::false_type
{};
template<class T>
struct IsQObjectClass<T, std::void_t<decltype(&T::staticMetaObject), decltype(&T::qt_metacast)>> : std::true_type
{};

// qt_metacast compares the name with the class's own and its further bases'
// names and converts the pointer; it reads nothing of the object. It is
// called without virtual dispatch on storage no constructor ran on, so the
// audit needs no object of classes that only the running program can build.
// The storage's vtable pointer leads to a prefix laid out as the Itanium C++
// ABI lays out a vtable's (the offset to the object's start, then the type's
// type_info) with no functions after it: the undefined-behaviour sanitizer
// reads the object's dynamic type there before each member call, the
// class's own and its bases' within qt_metacast, and finds a T.
struct VtablePrefix
{
    std::ptrdiff_t offsetToTop;
    const std::type_info* type;
    const void* functions[1];
};

template<class T>
CastAnswer castProbe(const char* name)
{
    if constexpr (IsQObjectClass<T>::value) {
        static const VtablePrefix prefix{0, &typeid(T), {nullptr}};
        alignas(T) static unsigned char storage[sizeof(T)];
        const void* const vptr = prefix.functions;
        std::memcpy(storage, &vptr, sizeof vptr);
        T* object = reinterpret_cast<T*>(storage);
        void* answer = object->T::qt_metacast(name);
        if (!answer)
            return {};
        return {true, static_cast<unsigned char*>(answer) - storage};
    } else {
        return {};
    }
}

template<class T>
const QMetaObject* metaObjectOf()
{
    if constexpr (IsQObjectClass<T>::value)
        return &T::staticMetaObject;
    else
        return nullptr;
}

struct AuditedClass
{
    const char* name;
    const QMetaObject* meta;
    CastAnswer (*cast)(const char*);
};

#define ORVANE_AUDIT_ENTRY(name, ...) AuditedClass{name, metaObjectOf<__VA_ARGS__>(), &castProbe<__VA_ARGS__>},
const std::vector<AuditedClass>& auditedClasses()
{
    static const std::vector<AuditedClass> classes{ORVANE_AUDITED_CLASSES(ORVANE_AUDIT_ENTRY)};
    return classes;
}
#undef ORVANE_AUDIT_ENTRY

QString here(const char* file)
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/tests/app/metaobjects/") + QLatin1String(file);
}

QJsonObject contract()
{
    QFile file(here("metaobjects.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// "Name<TAB>reason" lines; '#' starts a comment.
std::map<QString, QString> readList(const char* name)
{
    std::map<QString, QString> entries;
    QFile file(here(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int tab = line.indexOf(QLatin1Char('\t'));
        entries[tab < 0 ? line : line.left(tab)] = tab < 0 ? QString() : line.mid(tab + 1).trimmed();
    }
    return entries;
}

QByteArray normalised(const QString& type)
{
    return QMetaObject::normalizedType(type.toUtf8().constData());
}

QByteArray signatureOf(const QJsonObject& method)
{
    QStringList types;
    for (const QJsonValue& p : method[QStringLiteral("params")].toArray())
        types << p.toObject()[QStringLiteral("type")].toString();
    const QString sig = method[QStringLiteral("name")].toString() + QLatin1Char('(') + types.join(QLatin1Char(','))
        + QLatin1Char(')');
    return QMetaObject::normalizedSignature(sig.toUtf8().constData());
}

const char* accessName(QMetaMethod::Access access)
{
    switch (access) {
    case QMetaMethod::Private:
        return "private";
    case QMetaMethod::Protected:
        return "protected";
    case QMetaMethod::Public:
        return "public";
    }
    return "?";
}

const char* kindName(QMetaMethod::MethodType type)
{
    switch (type) {
    case QMetaMethod::Signal:
        return "signal";
    case QMetaMethod::Slot:
        return "slot";
    case QMetaMethod::Method:
        return "method";
    case QMetaMethod::Constructor:
        return "constructor";
    }
    return "?";
}

// The property flag that the meta-object compiler sets when the write
// accessor is "set" followed by the capitalised property name; Qt offers no
// query of it, so it is read from the generated property table (revision 8:
// three entries per property, the flags last).
bool hasStdCppSet(const QMetaObject* meta, int localIndex)
{
    const uint* data = meta->d.data;
    const int propertyData = int(data[7]);
    return data[propertyData + 3 * localIndex + 2] & 0x00000100;
}

class Audit
{
public:
    Audit(QQmlEngine& engine, const QJsonObject& module)
        : m_engine(engine)
        , m_uri(module[QStringLiteral("uri")].toString().toUtf8())
    {
        for (const AuditedClass& c : auditedClasses())
            m_built[QString::fromLatin1(c.name)] = &c;
    }

    const AuditedClass* built(const QString& name) const
    {
        auto it = m_built.find(name);
        return it == m_built.end() ? nullptr : it->second;
    }

    QStringList check(const QJsonObject& spec) const
    {
        QStringList problems;
        const QString name = spec[QStringLiteral("name")].toString();
        const AuditedClass* entry = built(name);
        if (!entry)
            return {QStringLiteral("not built")};
        const QMetaObject* meta = entry->meta;
        if (!meta)
            return {QStringLiteral("not a QObject class with a meta-object")};

        const QString sameAs = spec[QStringLiteral("sameAs")].toString();
        if (!sameAs.isEmpty()) {
            const AuditedClass* target = built(sameAs);
            if (meta != (target ? target->meta : nullptr))
                problems << QStringLiteral("answers with %1's meta-object instead of %2's")
                                .arg(QLatin1String(meta->className()), sameAs);
            return problems;
        }

        if (QLatin1String(meta->className()) != name)
            problems << QStringLiteral("class name %1").arg(QLatin1String(meta->className()));
        QString super = spec[QStringLiteral("superMeta")].toString();
        if (super.isEmpty())
            super = spec[QStringLiteral("base")].toString();
        const QString actualSuper = meta->superClass() ? QLatin1String(meta->superClass()->className()) : QString();
        if (!super.isEmpty() && actualSuper != super)
            problems << QStringLiteral("super class %1, contract %2").arg(actualSuper, super);

        checkMethods(meta, spec, problems);
        checkProperties(meta, spec, problems);
        checkEnums(meta, spec, problems);
        checkClassInfo(meta, spec, problems);
        for (const QJsonValue& base : spec[QStringLiteral("metacast")].toArray()) {
            const QByteArray baseName = base.toString().toUtf8();
            if (!entry->cast(baseName.constData()).answered)
                problems << QStringLiteral("qt_metacast does not answer \"%1\"").arg(base.toString());
        }
        if (entry->cast(nullptr).answered)
            problems << QStringLiteral("qt_metacast answers a null name");
        checkRegisteredTypes(meta, spec, problems);
        return problems;
    }

private:
    static void checkMethods(const QMetaObject* meta, const QJsonObject& spec, QStringList& problems)
    {
        const QJsonArray methods = spec[QStringLiteral("methods")].toArray();
        const int offset = meta->methodOffset();
        const int count = meta->methodCount() - offset;
        if (count != methods.size())
            problems << QStringLiteral("%1 methods, contract %2").arg(count).arg(methods.size());
        for (int i = 0; i < std::max(count, int(methods.size())); ++i) {
            if (i >= methods.size()) {
                problems << QStringLiteral("method %1: %2 beyond the contract")
                                .arg(i)
                                .arg(QLatin1String(meta->method(offset + i).methodSignature()));
                continue;
            }
            const QJsonObject want = methods[i].toObject();
            const QByteArray wantSig = signatureOf(want);
            if (i >= count) {
                problems << QStringLiteral("method %1: %2 missing").arg(i).arg(QLatin1String(wantSig));
                continue;
            }
            const QMetaMethod have = meta->method(offset + i);
            QStringList diffs;
            if (have.methodSignature() != wantSig)
                diffs << QStringLiteral("is %1").arg(QLatin1String(have.methodSignature()));
            if (QLatin1String(kindName(have.methodType())) != want[QStringLiteral("kind")].toString())
                diffs << QStringLiteral("kind %1").arg(QLatin1String(kindName(have.methodType())));
            if (QLatin1String(accessName(have.access())) != want[QStringLiteral("access")].toString())
                diffs << QStringLiteral("access %1").arg(QLatin1String(accessName(have.access())));
            const bool cloned = have.attributes() & QMetaMethod::Cloned;
            if (cloned != want[QStringLiteral("cloned")].toBool())
                diffs << QString::fromLatin1(cloned ? "cloned" : "not cloned");
            if (QByteArray(have.typeName()) != normalised(want[QStringLiteral("return")].toString()))
                diffs << QStringLiteral("returns %1").arg(QLatin1String(have.typeName()));
            QList<QByteArray> wantNames;
            for (const QJsonValue& p : want[QStringLiteral("params")].toArray())
                wantNames << p.toObject()[QStringLiteral("name")].toString().toUtf8();
            if (have.methodSignature() == wantSig && have.parameterNames() != wantNames)
                diffs << QStringLiteral("parameter names (%1), contract (%2)")
                             .arg(QLatin1String(have.parameterNames().join(',')),
                                  QLatin1String(wantNames.join(',')));
            if (!diffs.isEmpty())
                problems << QStringLiteral("method %1 %2: %3").arg(i).arg(QLatin1String(wantSig), diffs.join(QStringLiteral("; ")));
        }
    }

    static void checkProperties(const QMetaObject* meta, const QJsonObject& spec, QStringList& problems)
    {
        const QJsonArray props = spec[QStringLiteral("properties")].toArray();
        const int offset = meta->propertyOffset();
        const int count = meta->propertyCount() - offset;
        if (count != props.size())
            problems << QStringLiteral("%1 properties, contract %2").arg(count).arg(props.size());
        for (int i = 0; i < std::min(count, int(props.size())); ++i) {
            const QJsonObject want = props[i].toObject();
            const QMetaProperty have = meta->property(offset + i);
            const QString name = want[QStringLiteral("name")].toString();
            QStringList diffs;
            if (QLatin1String(have.name()) != name)
                diffs << QStringLiteral("is %1").arg(QLatin1String(have.name()));
            if (QByteArray(have.typeName()) != normalised(want[QStringLiteral("type")].toString()))
                diffs << QStringLiteral("type %1").arg(QLatin1String(have.typeName()));
            if (have.isReadable() != want[QStringLiteral("read")].toBool())
                diffs << QStringLiteral("readable %1").arg(have.isReadable());
            const QJsonValue write = want[QStringLiteral("write")];
            if (have.isWritable() != !write.isNull())
                diffs << QStringLiteral("writable %1").arg(have.isWritable());
            if (have.isWritable() && !write.isNull()) {
                const QString stdName = QStringLiteral("set") + name.left(1).toUpper() + name.mid(1);
                const bool wantStd = write.toString() == stdName;
                if (hasStdCppSet(meta, i) != wantStd)
                    diffs << QString::fromLatin1(wantStd ? "write accessor is not %1" : "write accessor is %1").arg(stdName);
            }
            if (have.isConstant() != want[QStringLiteral("constant")].toBool())
                diffs << QStringLiteral("constant %1").arg(have.isConstant());
            if (have.isFinal() != want[QStringLiteral("final")].toBool())
                diffs << QStringLiteral("final %1").arg(have.isFinal());
            const QString notify = want[QStringLiteral("notify")].toString();
            const QString haveNotify = have.hasNotifySignal() ? QLatin1String(have.notifySignal().name()) : QString();
            if (haveNotify != notify)
                diffs << QStringLiteral("notify %1").arg(haveNotify.isEmpty() ? QStringLiteral("none") : haveNotify);
            if (!diffs.isEmpty())
                problems << QStringLiteral("property %1 %2: %3").arg(i).arg(name, diffs.join(QStringLiteral("; ")));
        }
        for (int i = count; i < props.size(); ++i)
            problems << QStringLiteral("property %1 missing").arg(props[i].toObject()[QStringLiteral("name")].toString());
    }

    static void checkEnums(const QMetaObject* meta, const QJsonObject& spec, QStringList& problems)
    {
        const QJsonArray enums = spec[QStringLiteral("enums")].toArray();
        const int offset = meta->enumeratorOffset();
        const int count = meta->enumeratorCount() - offset;
        if (count != enums.size())
            problems << QStringLiteral("%1 enums, contract %2").arg(count).arg(enums.size());
        for (int i = 0; i < std::min(count, int(enums.size())); ++i) {
            const QJsonObject want = enums[i].toObject();
            const QMetaEnum have = meta->enumerator(offset + i);
            QStringList diffs;
            if (QLatin1String(have.name()) != want[QStringLiteral("name")].toString())
                diffs << QStringLiteral("is %1").arg(QLatin1String(have.name()));
            if (have.isScoped() != want[QStringLiteral("scoped")].toBool())
                diffs << QStringLiteral("scoped %1").arg(have.isScoped());
            if (have.isFlag() != want[QStringLiteral("flag")].toBool())
                diffs << QStringLiteral("flag %1").arg(have.isFlag());
            QStringList haveKeys, wantKeys;
            for (int k = 0; k < have.keyCount(); ++k)
                haveKeys << QStringLiteral("%1=%2").arg(QLatin1String(have.key(k))).arg(have.value(k));
            for (const QJsonValue& kv : want[QStringLiteral("keys")].toArray())
                wantKeys << QStringLiteral("%1=%2").arg(kv.toArray()[0].toString()).arg(kv.toArray()[1].toInt());
            if (haveKeys != wantKeys)
                diffs << QStringLiteral("keys %1").arg(haveKeys.join(QLatin1Char(',')));
            if (!diffs.isEmpty())
                problems << QStringLiteral("enum %1 %2: %3")
                                .arg(i)
                                .arg(want[QStringLiteral("name")].toString(), diffs.join(QStringLiteral("; ")));
        }
    }

    // The QML entries of the class info may stand as the registration of
    // the class in the application's module: the type exists there under
    // the class's name without its namespace, and a singleton or an
    // uncreatable type refuses to be created as an element, an uncreatable
    // one with the declared reason.
    void checkClassInfo(const QMetaObject* meta, const QJsonObject& spec, QStringList& problems) const
    {
        std::vector<std::pair<QString, QString>> want, have;
        for (const QJsonValue& kv : spec[QStringLiteral("classInfo")].toArray())
            want.emplace_back(kv.toArray()[0].toString(), kv.toArray()[1].toString());
        for (int i = meta->classInfoOffset(); i < meta->classInfoCount(); ++i)
            have.emplace_back(QLatin1String(meta->classInfo(i).name()), QLatin1String(meta->classInfo(i).value()));
        if (have == want)
            return;
        const bool allQml = std::all_of(want.begin(), want.end(), [](const auto& kv) {
            return kv.first.startsWith(QLatin1String("QML."));
        });
        if (!have.empty() || !allQml) {
            problems << QStringLiteral("class info differs");
            return;
        }
        std::map<QString, QString> info(want.begin(), want.end());
        const QString qmlName = spec[QStringLiteral("name")].toString().section(QStringLiteral("::"), -1);
        if (qmlTypeId(m_uri.constData(), 1, 0, qmlName.toUtf8().constData()) < 0) {
            problems << QStringLiteral("no QML type %1 in %2 1.0").arg(qmlName, QLatin1String(m_uri));
            return;
        }
        const bool singleton = info[QStringLiteral("QML.Singleton")] == QLatin1String("true");
        const bool refuses = singleton || info[QStringLiteral("QML.Creatable")] == QLatin1String("false");
        if (!refuses)
            return;
        QQmlComponent component(&m_engine);
        component.setData("import QtQml 2.15\nimport " + m_uri + " 1.0\nQtObject { property var probe: " + qmlName.toUtf8()
                              + " {} }",
                          QUrl());
        const QString reason = info[QStringLiteral("QML.UncreatableReason")];
        if (!component.isError())
            problems << QStringLiteral("QML type %1 can be created as an element").arg(qmlName);
        else if (!singleton && !reason.isEmpty() && !component.errorString().contains(reason))
            problems << QStringLiteral("QML type %1 refuses creation with \"%2\"").arg(qmlName, component.errorString().trimmed());
    }

    // For every argument and property of a type the class's meta-object
    // registers, the generated registration gives that type's id.
    static void checkRegisteredTypes(const QMetaObject* meta, const QJsonObject& spec, QStringList& problems)
    {
        std::set<QByteArray> registered;
        for (const QJsonValue& t : spec[QStringLiteral("registeredArgs")].toArray())
            registered.insert(normalised(t.toString()));
        const QJsonArray methods = spec[QStringLiteral("methods")].toArray();
        const int offset = meta->methodOffset();
        for (int i = 0; i < std::min(int(methods.size()), meta->methodCount() - offset); ++i) {
            const QMetaMethod have = meta->method(offset + i);
            if (have.methodSignature() != signatureOf(methods[i].toObject()))
                continue;
            for (int a = 0; a < have.parameterCount(); ++a) {
                const QByteArray type = have.parameterTypes().at(a);
                if (!registered.count(type))
                    continue;
                int id = -1;
                int argument = a;
                void* args[] = {&id, &argument};
                meta->static_metacall(QMetaObject::RegisterMethodArgumentMetaType, i, args);
                if (id <= 0 || id != QMetaType::type(type.constData()))
                    problems << QStringLiteral("%1 does not register %2 for argument %3")
                                    .arg(QLatin1String(have.methodSignature()), QLatin1String(type))
                                    .arg(a);
            }
        }
        for (int i = 0; i < meta->propertyCount() - meta->propertyOffset(); ++i) {
            const QMetaProperty have = meta->property(meta->propertyOffset() + i);
            if (!registered.count(QByteArray(have.typeName())))
                continue;
            int id = -1;
            void* args[] = {&id};
            meta->static_metacall(QMetaObject::RegisterPropertyMetaType, i, args);
            if (id <= 0 || id != QMetaType::type(have.typeName()))
                problems << QStringLiteral("property %1 does not register %2")
                                .arg(QLatin1String(have.name()), QLatin1String(have.typeName()));
        }
    }

    QQmlEngine& m_engine;
    QByteArray m_uri;
    std::map<QString, const AuditedClass*> m_built;
};

// Whether the source tree declares a class of that name (its last part).
bool declaredInSources(const QString& name)
{
    static const QStringList headers = [] {
        QStringList texts;
        for (const char* top : {"app", "src", "netsync"}) {
            QDirIterator it(QStringLiteral(ORVANE_SOURCE_DIR "/") + QLatin1String(top), {QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (file.open(QIODevice::ReadOnly))
                    texts << QString::fromUtf8(file.readAll());
            }
        }
        return texts;
    }();
    const QString shortName = name.section(QStringLiteral("::"), -1).section(QLatin1Char('<'), 0, 0);
    const QRegularExpression declaration(QStringLiteral("^\\s*class\\s+(\\w+_EXPORT\\s+)?%1\\b(?!\\s*;)")
                                             .arg(QRegularExpression::escape(shortName)),
                                         QRegularExpression::MultilineOption);
    return std::any_of(headers.begin(), headers.end(),
                       [&](const QString& text) { return declaration.match(text).hasMatch(); });
}

// A value no metatype was registered for.
struct Unregistered
{
    int value = 0;
};

// One signal per shared metatype, each connected by signature to a receiver
// on another thread: the queued call finds the type by the name the
// declarations spell.
class Carrier : public QObject
{
    Q_OBJECT
signals:
    void unregistered(Unregistered);
    void scene(OV2::SceneID);
    void mapping(OV2::MappingID);
    void media(OV2::MediaID);
    void preset(OV2::PresetID);
    void projection(OV2::ProjectionID);
    void shaderEffect(OV2::GLShaderEffectId);
    void renderGroup(OV2::RenderGroupID);
    void grid(OV2::SequencesGridID);
    void cue(OV2::TimelineCueID);
    void actionType(OV2::TimelineCue::ActionType);
    void triggerType(OV2::TimelineCue::TriggerType);
    void tangentMode(OV2::MappingPointQmlBackend::TangentMode);
    void shape(OV2::MappingGeoObjectQMLBackend*);
    void cuePointer(OV2::TimelineCue*);
    void socketError(QAbstractSocket::SocketError);
    void socketState(QAbstractSocket::SocketState);
};

class Taker : public QObject
{
    Q_OBJECT
public:
    std::atomic<int> taken{0};
    std::atomic<quint64> sum{0};
    std::atomic<bool> offThread{true};

public slots:
    void unregistered(Unregistered v) { take(quint64(v.value)); }
    void scene(OV2::SceneID v) { take(v.value()); }
    void mapping(OV2::MappingID v) { take(v.value()); }
    void media(OV2::MediaID v) { take(v.value()); }
    void preset(OV2::PresetID v) { take(v.value()); }
    void projection(OV2::ProjectionID v) { take(v.value()); }
    void shaderEffect(OV2::GLShaderEffectId v) { take(v.value()); }
    void renderGroup(OV2::RenderGroupID v) { take(v.value()); }
    void grid(OV2::SequencesGridID v) { take(v.value()); }
    void cue(OV2::TimelineCueID v) { take(v.value()); }
    void actionType(OV2::TimelineCue::ActionType v) { take(quint64(v)); }
    void triggerType(OV2::TimelineCue::TriggerType v) { take(quint64(v)); }
    void tangentMode(OV2::MappingPointQmlBackend::TangentMode v) { take(quint64(v)); }
    void shape(OV2::MappingGeoObjectQMLBackend* v) { take(v ? 0 : 1); }
    void cuePointer(OV2::TimelineCue* v) { take(v ? 0 : 1); }
    void socketError(QAbstractSocket::SocketError v) { take(quint64(v)); }
    void socketState(QAbstractSocket::SocketState v) { take(quint64(v)); }

private:
    void take(quint64 value)
    {
        if (thread() != QThread::currentThread() || QThread::currentThread() == qApp->thread())
            offThread = false;
        sum += value;
        ++taken;
    }
};

class MetaObjects : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        OV2::registerMetaTypes();
        OV2::registerQmlTypes();
        OV2::registerExportQmlTypes();
    }
};

TEST_F(MetaObjects, EveryClassMatchesItsContractOrIsListed)
{
    const QJsonObject data = contract();
    const QJsonArray classes = data[QStringLiteral("classes")].toArray();
    ASSERT_GT(classes.size(), 300) << "the contract could not be read";
    const auto standIns = readList("standins.txt");
    const auto toBuild = readList("tobuild.txt");
    QQmlEngine engine;
    Audit audit(engine, data[QStringLiteral("module")].toObject());

    std::set<QString> names;
    int matched = 0;
    for (const QJsonValue& value : classes) {
        const QJsonObject spec = value.toObject();
        const QString name = spec[QStringLiteral("name")].toString();
        names.insert(name);
        if (standIns.count(name)) {
            EXPECT_FALSE(audit.built(name)) << name.toStdString() << " is a stand-in but is built";
            EXPECT_FALSE(declaredInSources(name)) << name.toStdString() << " is a stand-in but is declared";
            EXPECT_FALSE(standIns.at(name).isEmpty()) << name.toStdString() << ": a stand-in needs its reason";
            continue;
        }
        const QStringList problems = audit.check(spec);
        if (toBuild.count(name)) {
            EXPECT_FALSE(toBuild.at(name).isEmpty()) << name.toStdString() << ": a class still to build needs its reason";
            EXPECT_FALSE(problems.isEmpty()) << name.toStdString()
                                             << " matches its contract: take it off tobuild.txt";
            if (problems == QStringList{QStringLiteral("not built")})
                EXPECT_FALSE(declaredInSources(name))
                    << name.toStdString() << " is declared in the tree: audit it in auditedclasses.h";
            if (!problems.isEmpty())
                std::cout << "still to build: " << name.toStdString() << ": "
                          << problems.join(QStringLiteral("\n    ")).toStdString() << "\n";
            continue;
        }
        if (problems.isEmpty())
            ++matched;
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n  "
                                        << problems.join(QStringLiteral("\n  ")).toStdString();
    }
    for (const auto& list : {standIns, toBuild})
        for (const auto& entry : list)
            EXPECT_TRUE(names.count(entry.first)) << entry.first.toStdString() << " is listed but not in the contract";
    for (const AuditedClass& c : auditedClasses())
        EXPECT_TRUE(names.count(QLatin1String(c.name))) << c.name << " is audited but not in the contract";
    std::cout << matched << " of " << classes.size() << " classes match\n";
}

// The custom metatypes are registered under the names the declarations use
// once the start-up registration has run, with the size and kind they have.
TEST_F(MetaObjects, StartUpRegistersTheSharedMetatypes)
{
    const QJsonArray metatypes = contract()[QStringLiteral("metatypes")].toArray();
    ASSERT_FALSE(metatypes.isEmpty());
    for (const QJsonValue& value : metatypes) {
        const QJsonObject mt = value.toObject();
        const QByteArray name = mt[QStringLiteral("name")].toString().toUtf8();
        const int id = QMetaType::type(name.constData());
        EXPECT_NE(id, QMetaType::UnknownType) << name.constData() << " is not registered";
        if (id == QMetaType::UnknownType)
            continue;
        const int size = mt[QStringLiteral("size")].toString().section(QLatin1Char(' '), 0, 0).toInt();
        EXPECT_EQ(QMetaType::sizeOf(id), size) << name.constData();
        if (mt[QStringLiteral("kind")].toString() == QLatin1String("typed identifier"))
            EXPECT_TRUE(QMetaType::typeFlags(id) & QMetaType::MovableType)
                << name.constData() << " is not registered as movable";
    }
}

// After the start-up registration each shared type crosses threads in a
// queued call made by signature, arriving on the receiver's thread intact.
TEST_F(MetaObjects, EverySharedTypeCrossesThreadsQueued)
{
    QThread thread;
    thread.start();
    auto* taker = new Taker;
    taker->moveToThread(&thread);
    Carrier carrier;
    const char* pairs[][2] = {
        {SIGNAL(scene(OV2::SceneID)), SLOT(scene(OV2::SceneID))},
        {SIGNAL(mapping(OV2::MappingID)), SLOT(mapping(OV2::MappingID))},
        {SIGNAL(media(OV2::MediaID)), SLOT(media(OV2::MediaID))},
        {SIGNAL(preset(OV2::PresetID)), SLOT(preset(OV2::PresetID))},
        {SIGNAL(projection(OV2::ProjectionID)), SLOT(projection(OV2::ProjectionID))},
        {SIGNAL(shaderEffect(OV2::GLShaderEffectId)), SLOT(shaderEffect(OV2::GLShaderEffectId))},
        {SIGNAL(renderGroup(OV2::RenderGroupID)), SLOT(renderGroup(OV2::RenderGroupID))},
        {SIGNAL(grid(OV2::SequencesGridID)), SLOT(grid(OV2::SequencesGridID))},
        {SIGNAL(cue(OV2::TimelineCueID)), SLOT(cue(OV2::TimelineCueID))},
        {SIGNAL(actionType(OV2::TimelineCue::ActionType)), SLOT(actionType(OV2::TimelineCue::ActionType))},
        {SIGNAL(triggerType(OV2::TimelineCue::TriggerType)), SLOT(triggerType(OV2::TimelineCue::TriggerType))},
        {SIGNAL(tangentMode(OV2::MappingPointQmlBackend::TangentMode)),
         SLOT(tangentMode(OV2::MappingPointQmlBackend::TangentMode))},
        {SIGNAL(shape(OV2::MappingGeoObjectQMLBackend*)), SLOT(shape(OV2::MappingGeoObjectQMLBackend*))},
        {SIGNAL(cuePointer(OV2::TimelineCue*)), SLOT(cuePointer(OV2::TimelineCue*))},
        {SIGNAL(socketError(QAbstractSocket::SocketError)), SLOT(socketError(QAbstractSocket::SocketError))},
        {SIGNAL(socketState(QAbstractSocket::SocketState)), SLOT(socketState(QAbstractSocket::SocketState))},
    };
    for (const auto& pair : pairs)
        ASSERT_TRUE(QObject::connect(&carrier, pair[0], taker, pair[1], Qt::QueuedConnection)) << pair[0];
    emit carrier.scene(OV2::SceneID(1u));
    emit carrier.mapping(OV2::MappingID(2u));
    emit carrier.media(OV2::MediaID(3u));
    emit carrier.preset(OV2::PresetID(4u));
    emit carrier.projection(OV2::ProjectionID(5u));
    emit carrier.shaderEffect(OV2::GLShaderEffectId(6u));
    emit carrier.renderGroup(OV2::RenderGroupID(7u));
    emit carrier.grid(OV2::SequencesGridID(8u));
    emit carrier.cue(OV2::TimelineCueID(9u));
    emit carrier.actionType(OV2::TimelineCue::JumpToCue);
    emit carrier.triggerType(OV2::TimelineCue::Manual);
    emit carrier.tangentMode(OV2::MappingPointQmlBackend::TangentMode(2));
    emit carrier.shape(nullptr);
    emit carrier.cuePointer(nullptr);
    emit carrier.socketError(QAbstractSocket::HostNotFoundError);
    emit carrier.socketState(QAbstractSocket::ConnectedState);
    EXPECT_TRUE(OV2::test::spinUntil([&] { return taker->taken.load() == 16; }));
    // 1+...+9, 3, 1, 2, two null pointers, HostNotFoundError 2, ConnectedState 3.
    EXPECT_EQ(taker->sum.load(), 45u + 3u + 1u + 2u + 2u + 2u + 3u);
    EXPECT_TRUE(taker->offThread.load());
    QMetaObject::invokeMethod(taker, [taker] { delete taker; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

// A connection by signature that Qt refuses fails the test that makes it,
// as under QT_FATAL_WARNINGS: a slot or signal the meta-object lacks, and a
// queued connection whose argument type has no metatype.
TEST_F(MetaObjects, ARefusedConnectionFailsTheTestThatMakesIt)
{
    Carrier carrier;
    Taker taker;
    EXPECT_NONFATAL_FAILURE(
        EXPECT_FALSE(QObject::connect(&carrier, SIGNAL(scene(OV2::SceneID)), &taker, SLOT(sceneChanged(OV2::SceneID)))),
        "No such slot");
    EXPECT_NONFATAL_FAILURE(
        EXPECT_FALSE(QObject::connect(&carrier, SIGNAL(sceneChanged(OV2::SceneID)), &taker, SLOT(scene(OV2::SceneID)))),
        "No such signal");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(QObject::connect(&carrier, SIGNAL(unregistered(Unregistered)), &taker,
                                                          SLOT(unregistered(Unregistered)), Qt::QueuedConnection)),
                            "Cannot queue arguments of type 'Unregistered'");
    // The same connection made direct is accepted and delivers.
    ASSERT_TRUE(QObject::connect(&carrier, SIGNAL(unregistered(Unregistered)), &taker, SLOT(unregistered(Unregistered))));
    emit carrier.unregistered(Unregistered{5});
    EXPECT_EQ(taker.taken.load(), 1);
    EXPECT_EQ(taker.sum.load(), 5u);
}

} // namespace

#include "test_metaobjects.moc"
