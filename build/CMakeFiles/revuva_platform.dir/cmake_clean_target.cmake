file(REMOVE_RECURSE
  "librevuva_platform.a"
)
