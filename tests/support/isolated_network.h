#pragma once

#include <QString>

// Moves the test process into a network namespace of its own, with only a
// loopback interface (brought up), so that a name lookup that cannot succeed
// fails at once without a query leaving the machine. Child processes started
// afterwards share it. Call it first in main(), before any thread starts: a
// thread keeps the namespace it was created in.
//
// Returns an empty text when the process is isolated, otherwise why it is not
// (not Linux, no privilege to create namespaces, …); the tests that need the
// isolation then skip with that text.
QString isolate_network_for_tests();

// What isolate_network_for_tests() returned; "not attempted" before it ran.
QString network_isolation_problem();
