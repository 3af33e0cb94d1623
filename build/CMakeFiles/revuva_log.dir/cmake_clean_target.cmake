file(REMOVE_RECURSE
  "librevuva_log.a"
)
