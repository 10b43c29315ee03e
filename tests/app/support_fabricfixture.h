#pragma once

// The controllers fabric tests' fixture and the small controllers they make.

#include "app/controllersfabric.h"
#include "app/textinputwitness.h"
#include "support/testsupport.h"
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <string>
#include <vector>

using OV2::ControllersFabric;
using OV2::SingletonController;

namespace {

std::vector<std::string> g_destroyed;

// A controller that records its destruction; Ready ones initialise in their
// constructor, the others when told.
template<int N, bool Ready>
struct Probe : SingletonController<Probe<N, Ready>>
{
    Probe()
    {
        if (Ready)
            this->markAsInitialized();
    }
    ~Probe() override { g_destroyed.push_back("P" + std::to_string(N)); }
};

using First = Probe<1, true>;
using Lazy = Probe<2, false>;
using Other = Probe<3, false>;
using Last = Probe<4, true>;

// Creation nests like the sequence manager's: Parent's constructor creates
// ChildA (which creates Grandchild) and ChildB.
struct Grandchild : SingletonController<Grandchild>
{
    ~Grandchild() override { g_destroyed.push_back("Grandchild"); }
};
struct ChildA : SingletonController<ChildA>
{
    ChildA() { ControllersFabric::instance()->create<Grandchild>(); }
    ~ChildA() override { g_destroyed.push_back("ChildA"); }
};
struct ChildB : SingletonController<ChildB>
{
    ~ChildB() override { g_destroyed.push_back("ChildB"); }
};
struct Parent : SingletonController<Parent>
{
    Parent()
    {
        ControllersFabric::instance()->create<ChildA>();
        ControllersFabric::instance()->create<ChildB>();
    }
    ~Parent() override { g_destroyed.push_back("Parent"); }
};

class FabricTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_destroyed.clear();
        m_fabric = std::make_unique<ControllersFabric>();
    }
    void TearDown() override { m_fabric.reset(); }

    std::unique_ptr<ControllersFabric> m_fabric;
};

} // namespace
