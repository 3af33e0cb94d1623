CMakeFiles/revuva_reader.dir/src/reader/SELTREE.cpp.o: \
 /work/main/src/reader/SELTREE.cpp /usr/include/stdc-predef.h \
 /work/main/src/reader/SELTREE.h
