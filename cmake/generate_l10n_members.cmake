# Writes the C++ member list of the message catalogue (l10n_members.h) from the English
# catalogue, so that a key is added in one place: app_en.json.
#   cmake -DCATALOGUE=lib/l10n/app_en.json -DOUTPUT=.../l10n_members.h -P generate_l10n_members.cmake
#
# A key whose "@key" entry lists "params" becomes a message Mn(key, Type, name, ...) with
# its parameters in the listed order ("int" is Count, "String" is Text); every other key
# is a plain text X(accessor, key), the accessor taking a trailing underscore where the
# key is a C++ keyword.

cmake_minimum_required(VERSION 3.21)

if(NOT CATALOGUE OR NOT OUTPUT)
  message(FATAL_ERROR "generate_l10n_members: CATALOGUE and OUTPUT are required")
endif()

set(cpp_keywords
  alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t
  class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
  decltype default delete do double dynamic_cast else enum explicit export extern false float for friend
  goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
  protected public register reinterpret_cast requires return short signed sizeof static static_assert
  static_cast struct switch template this thread_local throw true try typedef typeid typename union
  unsigned using virtual void volatile wchar_t while xor xor_eq)
# Accessors the messages are built with; more parameters need another Mn form in l10n.h.
set(max_params 3)

file(READ "${CATALOGUE}" catalogue)
string(JSON section_count ERROR_VARIABLE error LENGTH "${catalogue}")
if(error)
  message(FATAL_ERROR "${CATALOGUE} is not a JSON object: ${error}")
endif()

set(texts "")
set(messages "")
math(EXPR last_section "${section_count} - 1")
foreach(s RANGE ${last_section})
  string(JSON section MEMBER "${catalogue}" ${s})
  if(section MATCHES "^@")
    continue()
  endif()
  string(JSON section_type TYPE "${catalogue}" "${section}")
  if(NOT section_type STREQUAL "OBJECT")
    message(FATAL_ERROR "${CATALOGUE}: section \"${section}\" is not an object")
  endif()
  string(JSON body GET "${catalogue}" "${section}")
  string(JSON key_count LENGTH "${body}")
  if(key_count EQUAL 0)
    continue()
  endif()
  math(EXPR last_key "${key_count} - 1")
  foreach(k RANGE ${last_key})
    string(JSON key MEMBER "${body}" ${k})
    if(key MATCHES "^@")
      continue()
    endif()
    if(NOT key MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${CATALOGUE}: key \"${key}\" is not a C++ name")
    endif()
    string(JSON params ERROR_VARIABLE no_params GET "${body}" "@${key}" "params")
    set(param_count 0)
    if(NOT no_params)
      string(JSON param_count LENGTH "${params}")
    endif()
    if(param_count EQUAL 0)
      set(accessor "${key}")
      if(key IN_LIST cpp_keywords)
        set(accessor "${key}_")
      endif()
      string(APPEND texts "    X(${accessor}, ${key}) \\\n")
      continue()
    endif()
    if(param_count GREATER max_params)
      message(FATAL_ERROR "${CATALOGUE}: \"${key}\" has ${param_count} parameters; l10n.h builds messages of up to ${max_params}")
    endif()
    set(arguments "")
    math(EXPR last_param "${param_count} - 1")
    foreach(p RANGE ${last_param})
      string(JSON name GET "${params}" ${p} "name")
      string(JSON type GET "${params}" ${p} "type")
      if(type STREQUAL "int")
        set(cpp_type Count)
      elseif(type STREQUAL "String")
        set(cpp_type Text)
      else()
        message(FATAL_ERROR "${CATALOGUE}: parameter \"${name}\" of \"${key}\" has type \"${type}\"; int or String expected")
      endif()
      string(APPEND arguments ", ${cpp_type}, ${name}")
    endforeach()
    string(APPEND messages "    M${param_count}(${key}${arguments}) \\\n")
  endforeach()
endforeach()

set(header "#pragma once

// Generated from ${CATALOGUE_NAME} by cmake/generate_l10n_members.cmake at build time:
// add or change a key in the English catalogue, not here.
//
// QUILLORA_L10N_TEXTS(X): X(accessor, key) for each plain text. The accessor is the key,
// with an underscore appended where the key is a C++ keyword (`delete_`, `export_`).
// QUILLORA_L10N_MESSAGES(M1, M2, M3): Mn(key, type1, name1, ...) for each message with
// n parameters, in the order the callers pass them; the type is Text or Count.

#define QUILLORA_L10N_TEXTS(X) \\
${texts}
#define QUILLORA_L10N_MESSAGES(M1, M2, M3) \\
${messages}
")

# Rewritten only when it changes, so that a catalogue edit to a text alone recompiles nothing.
file(WRITE "${OUTPUT}.new" "${header}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
