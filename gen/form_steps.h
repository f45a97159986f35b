// Steps that more than one trampoline form takes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "abi.h"
#include "gen.h"

// Every exported name of a row, the defining name first.
std::vector<std::string> names_of(const Row &r);

// Values appended after the explicit arguments: the batch zero, then one
// hidden length per CHARACTER argument.
int appended(const Row &r);

// Widens the narrow parameters held in registers (bytes, forwarded lengths).
void emit_widening(std::ostream &o, const Layout &l);

// The zero of a result class in its result register(s).
void emit_zero_result(std::ostream &o, char result);

// The fatal ending: the exit path with 2 once more, then the result's zero.
void emit_fatal_ending(std::ostream &o, char result);

// Declared-width save (restore = false) or restore of one register parameter
// at a %rsp offset, and the bytes it takes in a frame.
void emit_save(std::ostream &o, const Place &p, int off, bool restore);
int save_size(char cls);

// Lock, resolve the link name read from `link`, store the result through
// the slot address read from `slot`, unlock (both operands frame slots).
void emit_locked_resolution(std::ostream &o, const Row &r, const std::string &slot,
                            const std::string &link);
