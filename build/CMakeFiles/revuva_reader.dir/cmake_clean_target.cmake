file(REMOVE_RECURSE
  "librevuva_reader.a"
)
