CMakeFiles/revuva_output.dir/src/output/MAKEMAIL.cpp.o: \
 /work/main/src/output/MAKEMAIL.cpp /usr/include/stdc-predef.h \
 /work/main/src/output/MAKEMAIL.h
