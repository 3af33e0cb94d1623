file(REMOVE_RECURSE
  "CMakeFiles/revuva_reader.dir/src/reader/BRAWSART.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/BRAWSART.cpp.o.d"
  "CMakeFiles/revuva_reader.dir/src/reader/BRAWSE.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/BRAWSE.cpp.o.d"
  "CMakeFiles/revuva_reader.dir/src/reader/JUMPART.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/JUMPART.cpp.o.d"
  "CMakeFiles/revuva_reader.dir/src/reader/MAKETREE.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/MAKETREE.cpp.o.d"
  "CMakeFiles/revuva_reader.dir/src/reader/QUITREAD.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/QUITREAD.cpp.o.d"
  "CMakeFiles/revuva_reader.dir/src/reader/SCANART.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/SCANART.cpp.o.d"
  "CMakeFiles/revuva_reader.dir/src/reader/SELBNO.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/SELBNO.cpp.o.d"
  "CMakeFiles/revuva_reader.dir/src/reader/SELTREE.cpp.o"
  "CMakeFiles/revuva_reader.dir/src/reader/SELTREE.cpp.o.d"
  "librevuva_reader.a"
  "librevuva_reader.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/revuva_reader.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
