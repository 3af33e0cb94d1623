file(REMOVE_RECURSE
  "CMakeFiles/revuva_output.dir/src/output/MAKEART.cpp.o"
  "CMakeFiles/revuva_output.dir/src/output/MAKEART.cpp.o.d"
  "CMakeFiles/revuva_output.dir/src/output/MAKEMAIL.cpp.o"
  "CMakeFiles/revuva_output.dir/src/output/MAKEMAIL.cpp.o.d"
  "CMakeFiles/revuva_output.dir/src/output/PRTART.cpp.o"
  "CMakeFiles/revuva_output.dir/src/output/PRTART.cpp.o.d"
  "CMakeFiles/revuva_output.dir/src/output/RESUME.cpp.o"
  "CMakeFiles/revuva_output.dir/src/output/RESUME.cpp.o.d"
  "CMakeFiles/revuva_output.dir/src/output/SAVEART.cpp.o"
  "CMakeFiles/revuva_output.dir/src/output/SAVEART.cpp.o.d"
  "librevuva_output.a"
  "librevuva_output.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/revuva_output.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
