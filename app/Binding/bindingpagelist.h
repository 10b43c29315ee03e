#pragma once

// Every protocol's page of the bindings dialog, with its row class and its
// page row (BindingPageRow): one include per protocol of
// ControllerProtocolList. The dialog makes its pages, tabs and menu items
// from that list and these rows.

#include "app/Binding/artnetbindingpage.h"
#include "app/Binding/keyboardbindingpage.h"
#include "app/Binding/midibindingpage.h"
#include "app/Binding/oscbindingpage.h"
