#pragma once

#include <QString>

class QHostAddress;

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

// Gives the loopback interface of the private network namespace one more IPv4
// address, such as a printer on the office network has (192.0.2.10): Qt
// counts it as no loopback address, so proxy settings would apply to it, yet
// nothing sent to it can leave the namespace. Only after the isolation
// succeeded; returns an empty text when the address is there, otherwise why
// it is not.
QString add_namespace_address(const QHostAddress &address);
