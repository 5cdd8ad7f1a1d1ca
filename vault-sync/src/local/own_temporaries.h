#pragma once
// The names of the temporary files through which the program replaces a file (the interface's saves, the sync
// pass's writes, the state and settings files of sync): each lies beside the file it replaces until it is renamed
// over it, hidden, under a name that says whose it is, ".<name>.velmora-<8 lower-case hex digits>.tmp", so that a
// scan never takes one for a vault file and a leftover of a save cut short can be removed without ever touching
// another program's file. Earlier versions of the program used forms that other programs and users use too; those
// are the program's only where it alone writes (`is_earlier_temporary_name`). Pure functions; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace vault_sync {

// The longest part of the target's name that goes into its temporary's name, in bytes: the temporary's name stays
// within one file name's length (255 bytes).
inline constexpr std::size_t kTemporaryNameStemBytes = 200;

// The temporary's name for a file named `target_name`, with the unique part `unique` (8 lower-case hexadecimal
// digits; the caller makes it), or a fresh random one.
std::string own_temporary_name(std::string_view target_name, std::string_view unique);
std::string own_temporary_name(std::string_view target_name);

// Whether `file_name` is a name of `own_temporary_name`. Nothing else matches.
bool is_own_temporary_name(std::string_view file_name);

// Whether `file_name` has a form of the temporaries of earlier versions: ".<name>.tmp-<8 lower-case hex digits>"
// (the sync side's) or ".<name>.<8 ASCII letters or digits>.tmp" (the interface's saves). Other programs and users
// may name files so: only where the program alone writes are they its own.
bool is_earlier_temporary_name(std::string_view file_name);

}  // namespace vault_sync
