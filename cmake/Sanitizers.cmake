# NIMBO_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer over everything built, linked
# dynamically (the sanitizer runtimes are not made for static programs).
if(NIMBO_SANITIZE)
  set(NIMBO_STATIC OFF CACHE BOOL "" FORCE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
