# Every target of the project links lumora_warnings: warnings, strict Qt string handling, and
# the sanitizers when LUMORA_SANITIZE is on.
add_library(lumora_warnings INTERFACE)
target_compile_options(lumora_warnings INTERFACE -Wall -Wextra -Wpedantic -Wold-style-cast -Wshadow
                                                 -Wno-missing-field-initializers)
target_compile_definitions(lumora_warnings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)

if(LUMORA_SANITIZE)
  target_compile_options(lumora_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                   -fno-sanitize-recover=undefined)
  target_link_options(lumora_warnings INTERFACE -fsanitize=address,undefined)
endif()
